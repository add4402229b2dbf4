#pragma once
// Frame clock. The loop fills it; components read it through Component::Time().
#include <cstdint>

namespace nb {

struct Clock {
    /// Scaled seconds of this frame (inside FixedUpdate: the fixed step).
    float deltaTime = 0;
    /// Real seconds of this frame, ignoring the time scale.
    float unscaledDeltaTime = 0;
    /// Multiplier of game time; 0 freezes scaled time, physics and scaled waits.
    float timeScale = 1;
    /// Length of one physics step in scaled seconds.
    float fixedDeltaTime = 0.02f;
    /// Longest scaled frame the loop will simulate, so a stall does not cause a burst of steps.
    float maximumDeltaTime = 1.0f / 3.0f;
    /// Scaled seconds since start (double: long sessions must not lose precision).
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    std::int64_t frameCount = 0;
    /// True while fixed steps run.
    bool inFixedStep = false;
};

}  // namespace nb
