/*
 * Jitters the object around a stored pose once per frame, with a strength that falls until it
 * reaches zero. DoShake stores the pose and starts ProcessShake, where isShakeRunning keeps a
 * second loop from running beside the first.
 */
#include "player/shake_camera.h"

void ShakeCamera::Describe(nb::TypeBuilder<ShakeCamera>& t) {
    t.Field("shakePosition", &ShakeCamera::shakePosition)
        .Field("shakeRotation", &ShakeCamera::shakeRotation)
        .Field("shakeIntensity", &ShakeCamera::shakeIntensity)
        .Field("shakeDecay", &ShakeCamera::shakeDecay)
        .Method("DoShake", &ShakeCamera::DoShake);
}

void ShakeCamera::DoShake() {
    OriginalPos = transform().position();
    OriginalRot = transform().rotation();
    StartRoutine(ProcessShake());
}

nb::Routine ShakeCamera::ProcessShake() {
    if (isShakeRunning) co_return;
    isShakeRunning = true;
    float c = shakeIntensity;
    while (c > 0) {
        // Each offset starts from the stored pose, not the current one, so the jitter does not
        // pile up into drift.
        if (shakePosition) transform().SetPosition(OriginalPos + Random().InsideUnitSphere() * c);
        if (shakeRotation) {
            // Draws in the order x, y, z, w; the sum is renormalised, as a rotation must be.
            const float x = OriginalRot.x + Random().Range(-c, c) * 0.2f;
            const float y = OriginalRot.y + Random().Range(-c, c) * 0.2f;
            const float z = OriginalRot.z + Random().Range(-c, c) * 0.2f;
            const float w = OriginalRot.w + Random().Range(-c, c) * 0.2f;
            transform().SetRotation(glm::normalize(nb::Quat(w, x, y, z)));
        }
        // Only this subtraction ends the loop, so shakeDecay must be above zero.
        c -= shakeDecay;
        co_await nb::NextFrame();
    }
    isShakeRunning = false;
}
