#pragma once
// Shakes its object (a camera, usually) in place for a moment: a random offset and tilt that
// fade out by shakeDecay each frame. Started by DoShake, which scenes wire to their own events.
#include "platform/core/core.h"

class ShakeCamera : public nb::Component {
    NB_COMPONENT(ShakeCamera)

    bool shakePosition = false;
    bool shakeRotation = false;
    float shakeIntensity = 0.5f;
    /// Intensity lost per frame; the defaults shake for 25 frames.
    float shakeDecay = 0.02f;
    nb::Vec3 OriginalPos{0, 0, 0};
    nb::Quat OriginalRot{1, 0, 0, 0};
    bool isShakeRunning = false;

    /// Records the rest pose and starts a shake (none is added while one runs).
    void DoShake();
    nb::Routine ProcessShake();

    static void Describe(nb::TypeBuilder<ShakeCamera>& t);
};
