/*
 * Turns the object each frame by an angle scaled with the frame time, and optionally moves it
 * along a sine around the position recorded in Start.
 */
#include "level/spinner.h"

#include <cmath>

void Spinner::Start() {
    restPosition_ = transform().localPosition();
}

void Spinner::Update() {
    const float dt = Time().deltaTime;
    transform().Rotate(axis, degreesPerSecond * dt, nb::Space::Self);
    // Each bob is set from the rest position, so errors do not add up. With bobPeriod 2, the phase
    // is 0.25 after half a second and the object stands at its full bobHeight.
    if (bobHeight != 0 && bobPeriod > 0) {
        phase_ = std::fmod(phase_ + dt / bobPeriod, 1.0f);
        const float y = std::sin(phase_ * 2.0f * glm::pi<float>()) * bobHeight;
        transform().SetLocalPosition(restPosition_ + nb::Vec3(0, y, 0));
    }
}
