/*
 * Looks up easing curves by name and evaluates them. EaseByName turns text into an Ease, and
 * Evaluate clamps the time and picks the formula. Most families are written once as an ease-in
 * function; Out and InOut derive the other two shapes by mirroring it, so a change to an ease-in
 * curve usually changes its whole family. Nothing here keeps state between calls.
 */
#include "platform/kits/tween/easing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

namespace nb::tween {

namespace {
constexpr float kPi = 3.14159265358979f;

float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Squeezes the ease-in into the first half and its point mirror into the second. With InQuad, t =
// 0.25 gives 0.5 * 0.5 / 2 = 0.125 and t = 0.75 gives 0.875; both halves meet at 0.5.
float InOut(float t, float (*in)(float)) {
    return t < 0.5f ? in(t * 2) / 2 : 1 - in((1 - t) * 2) / 2;
}
float InQuad(float t) {
    return t * t;
}
float InCubic(float t) {
    return t * t * t;
}
float InQuart(float t) {
    return t * t * t * t;
}
float InQuint(float t) {
    return t * t * t * t * t;
}
float InSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
// The power alone would give 2^-10, about 0.001, at t = 0, so the start is set to exactly 0.
float InExpo(float t) {
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
float InCirc(float t) {
    return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
}
float InBounce(float t) {
    return 1 - OutBounce(1 - t);
}
// Negative while t is below s / (s + 1), about 0.63, so the motion first backs away from its goal.
// At t = 1 the bracket is (s + 1) - s = 1.
float InBack(float t) {
    constexpr float s = 1.70158f;
    return t * t * ((s + 1) * t - s);
}
// A sine with period 0.3 under a growing power of two. The shift 1.075 is 1 plus a quarter period,
// which puts a peak of exactly 1 at t = 1; the ends are returned directly because the formula is
// slightly off zero at t = 0.
float InElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1.075f) * (2 * kPi) / 0.3f);
}
// Plays the ease-in backwards and upside down: InQuad at t = 0.25 becomes 1 - 0.75 * 0.75 =
// 0.4375.
float Out(float t, float (*in)(float)) {
    return 1 - in(1 - t);
}

// Names must be lower case here, because EaseByName lowers only its input. The array length is
// fixed, so adding a curve means raising the count too.
const std::array<std::pair<const char*, Ease>, 33> kNames{{
    {"linear", Ease::Linear},
    {"spring", Ease::Spring},
    {"easeinquad", Ease::EaseInQuad},
    {"easeoutquad", Ease::EaseOutQuad},
    {"easeinoutquad", Ease::EaseInOutQuad},
    {"easeincubic", Ease::EaseInCubic},
    {"easeoutcubic", Ease::EaseOutCubic},
    {"easeinoutcubic", Ease::EaseInOutCubic},
    {"easeinquart", Ease::EaseInQuart},
    {"easeoutquart", Ease::EaseOutQuart},
    {"easeinoutquart", Ease::EaseInOutQuart},
    {"easeinquint", Ease::EaseInQuint},
    {"easeoutquint", Ease::EaseOutQuint},
    {"easeinoutquint", Ease::EaseInOutQuint},
    {"easeinsine", Ease::EaseInSine},
    {"easeoutsine", Ease::EaseOutSine},
    {"easeinoutsine", Ease::EaseInOutSine},
    {"easeinexpo", Ease::EaseInExpo},
    {"easeoutexpo", Ease::EaseOutExpo},
    {"easeinoutexpo", Ease::EaseInOutExpo},
    {"easeincirc", Ease::EaseInCirc},
    {"easeoutcirc", Ease::EaseOutCirc},
    {"easeinoutcirc", Ease::EaseInOutCirc},
    {"easeinbounce", Ease::EaseInBounce},
    {"easeoutbounce", Ease::EaseOutBounce},
    {"easeinoutbounce", Ease::EaseInOutBounce},
    {"easeinback", Ease::EaseInBack},
    {"easeoutback", Ease::EaseOutBack},
    {"easeinoutback", Ease::EaseInOutBack},
    {"easeinelastic", Ease::EaseInElastic},
    {"easeoutelastic", Ease::EaseOutElastic},
    {"easeinoutelastic", Ease::EaseInOutElastic},
    {"punch", Ease::Punch},
}};
}  // namespace

std::optional<Ease> EaseByName(std::string_view name) {
    std::string lower(name);
    // The unsigned char parameter matters: tolower is undefined for negative char values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const auto& [n, e] : kNames)
        if (lower == n) return e;
    return std::nullopt;
}

float Evaluate(Ease ease, float t) {
    // Times outside the range hold the end values, and the helpers rely on t staying within 0 and
    // 1.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::Spring: {
            // Overshoots well before the end: t = 0.5 already gives about 1.05. The power term
            // fades the oscillation to nothing at t = 1.
            const float v = (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) *
                            (1 + 1.2f * (1 - t));
            return t >= 1 ? 1 : v;
        }
        case Ease::EaseInQuad:
            return InQuad(t);
        case Ease::EaseOutQuad:
            return Out(t, InQuad);
        case Ease::EaseInOutQuad:
            return InOut(t, InQuad);
        case Ease::EaseInCubic:
            return InCubic(t);
        case Ease::EaseOutCubic:
            return Out(t, InCubic);
        case Ease::EaseInOutCubic:
            return InOut(t, InCubic);
        case Ease::EaseInQuart:
            return InQuart(t);
        case Ease::EaseOutQuart:
            return Out(t, InQuart);
        case Ease::EaseInOutQuart:
            return InOut(t, InQuart);
        case Ease::EaseInQuint:
            return InQuint(t);
        case Ease::EaseOutQuint:
            return Out(t, InQuint);
        case Ease::EaseInOutQuint:
            return InOut(t, InQuint);
        case Ease::EaseInSine:
            return InSine(t);
        case Ease::EaseOutSine:
            return Out(t, InSine);
        case Ease::EaseInOutSine:
            return InOut(t, InSine);
        case Ease::EaseInExpo:
            return InExpo(t);
        case Ease::EaseOutExpo:
            // Without the special case the curve would stop at 1 - 2^-10, about 0.999.
            return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::EaseInOutExpo:
            return InOut(t, InExpo);
        case Ease::EaseInCirc:
            return InCirc(t);
        case Ease::EaseOutCirc:
            return Out(t, InCirc);
        case Ease::EaseInOutCirc:
            return InOut(t, InCirc);
        case Ease::EaseInBounce:
            return InBounce(t);
        case Ease::EaseOutBounce:
            return OutBounce(t);
        case Ease::EaseInOutBounce:
            return InOut(t, InBounce);
        case Ease::EaseInBack:
            return InBack(t);
        case Ease::EaseOutBack:
            return Out(t, InBack);
        case Ease::EaseInOutBack:
            return InOut(t, InBack);
        case Ease::EaseInElastic:
            return InElastic(t);
        case Ease::EaseOutElastic:
            return Out(t, InElastic);
        case Ease::EaseInOutElastic:
            return InOut(t, InElastic);
        case Ease::Punch:
            // Touches 1 at t = 0.5, sinks to about 0.92 near t = 0.8 and finishes at 1, so it does
            // not return to the start value.
            return t >= 1 ? 1 : std::sin(t * kPi) * (1 - t) + t;
    }
    return t;
}

}  // namespace nb::tween
