#pragma once
// Easing curves by name. Each maps t in [0, 1] to progress (0 at t = 0, 1 at t = 1; some
// overshoot in between).
#include <optional>
#include <string_view>

namespace nb::tween {

enum class Ease {
    Linear,
    Spring,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseInQuart,
    EaseOutQuart,
    EaseInOutQuart,
    EaseInQuint,
    EaseOutQuint,
    EaseInOutQuint,
    EaseInSine,
    EaseOutSine,
    EaseInOutSine,
    EaseInExpo,
    EaseOutExpo,
    EaseInOutExpo,
    EaseInCirc,
    EaseOutCirc,
    EaseInOutCirc,
    EaseInBounce,
    EaseOutBounce,
    EaseInOutBounce,
    EaseInBack,
    EaseOutBack,
    EaseInOutBack,
    EaseInElastic,
    EaseOutElastic,
    EaseInOutElastic,
    Punch,
};

/// The curve named `name` ("easeOutExpo", "linear", ... case-insensitive), or nothing.
std::optional<Ease> EaseByName(std::string_view name);
float Evaluate(Ease ease, float t);

}  // namespace nb::tween
