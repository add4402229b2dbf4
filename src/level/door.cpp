/*
 * Opens a gate at most once: the collider is cleared and the flag set at the call, while the turn
 * itself runs on over later frames.
 */
#include "level/door.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "level/play_time.h"
#include "platform/physics/box_collider.h"

namespace {

constexpr int kSoundGateOpening = 1;
const nb::Vec3 kOpenEuler{0, 90, 0};

}  // namespace

void Door::OpenDoor(SoundManager& sound) {
    // The flag is set before the swing starts, so a second call during the swing ends here.
    if (!isKeyExist || isGateOpen) return;
    if (auto* gate = GetComponent<nb::BoxCollider>()) {
        gate->SetEnabled(false);
    } else {
        nb::Log::Warning(DescribeComponent(*this) + ": no box collider to clear from the way");
    }
    isGateOpen = true;
    const nb::Quat open = nb::Euler(kOpenEuler);
    if (swingTime > 0) {
        StartRoutine("Swing", Swing(transform().localRotation(), open));
    } else {
        transform().SetLocalRotation(open);
    }
    sound.PlaySound(kSoundGateOpening);
}

nb::Routine Door::Swing(nb::Quat from, nb::Quat to) {
    for (float t = 0; t < swingTime;) {
        co_await nb::NextFrame();
        t += play_time::Delta(Time());
        // The last frame can overshoot, hence the cap at 1. With 0.8 s, t = 0.2 gives k = 0.25,
        // eased to about 0.16.
        const float k = std::min(t / swingTime, 1.0f);
        // Eased so the heavy gate starts and ends gently.
        transform().SetLocalRotation(glm::slerp(from, to, k * k * (3 - 2 * k)));
    }
    transform().SetLocalRotation(to);
}

void Door::Describe(nb::TypeBuilder<Door>& t) {
    t.Field("isKeyExist", &Door::isKeyExist)
        .Field("isGateOpen", &Door::isGateOpen)
        .Field("swingTime", &Door::swingTime);
}
