/*
 * Sets screen objects moving, spinning, pulsing, fading or timing out as soon as they are enabled.
 * The work then goes on in one of three ways: a tween that calls a method by name when it ends, a
 * coroutine that waits between steps, or a per-frame update. The names given to the tweens are
 * also registered in Describe, so a rename has to change both. The components share no state with
 * one another.
 */
#include "ui_anim/ui_animations.h"

#include <array>

#include "platform/input/input.h"
#include "platform/kits/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace tween = nb::tween;

// ---- DialogAnimation ------------------------------------------------------------------------

void DialogAnimation::Describe(nb::TypeBuilder<DialogAnimation>& t) {
    t.Method("playAnimation", &DialogAnimation::playAnimation)
        .Method("exitAnimation", &DialogAnimation::exitAnimation)
        .Method("hideObject", &DialogAnimation::hideObject);
}

void DialogAnimation::OnEnable() {
    playAnimation();
}

// Gives 0 to 3, the index into the axis and distance tables of both slides; a draw of 4711, for
// example, leaves 3. Each slide draws anew, so a dialog may leave by another edge than it came
// from.
int DialogAnimation::DrawSide() {
    const int r = Random().Range(1, 10000);
    return r % 4;
}

void DialogAnimation::playAnimation() {
    const nb::Input& input = nb::Input::Of(engine());
    const float w = static_cast<float>(input.screenWidth());
    const float h = static_cast<float>(input.screenHeight());
    // MoveFrom ends at the position the object has when it is called. Without this reset, a dialog
    // reopened after exitAnimation would come to rest where that slide left it.
    transform().SetLocalPosition({0, 0, 0});
    static constexpr std::array<const char*, 4> kAxis{"x", "x", "y", "y"};
    const std::array<float, 4> from{w, 0, 0, h};
    const auto k = static_cast<std::size_t>(DrawSide());
    tween::MoveFrom(gameObject(), {{kAxis[k], from[k]}, {"time", 2.0f}});
}

void DialogAnimation::exitAnimation() {
    const nb::Input& input = nb::Input::Of(engine());
    const int w = input.screenWidth();
    const int h = input.screenHeight();
    static constexpr std::array<const char*, 4> kAxis{"x", "x", "y", "y"};
    // On a 1280 by 720 screen, draws 0 to 3 lead to x = -2560, x = 2560, y = -1440 and y = 1440.
    const std::array<int, 4> to{-2 * w, 2 * w, -2 * h, 2 * h};
    const auto k = static_cast<std::size_t>(DrawSide());
    tween::MoveTo(gameObject(),
                  {{kAxis[k], to[k]}, {"time", 1.25f}, {"oncomplete", std::string("hideObject")}});
}

void DialogAnimation::hideObject() {
    gameObject().SetActive(false);
}

// ---- ButtonAnimation ------------------------------------------------------------------------

void ButtonAnimation::Describe(nb::TypeBuilder<ButtonAnimation>& t) {
    t.Method("resetObject", &ButtonAnimation::resetObject);
}

void ButtonAnimation::OnEnable() {
    // Here z counts whole turns, not degrees, and ignoretimescale lets the button spin even while
    // the time scale is 0.
    tween::RotateBy(
        gameObject(),
        {{"z", 1.0f}, {"time", 2.0f}, {"ignoretimescale", true}, {"oncomplete", std::string("resetObject")}});
}

void ButtonAnimation::resetObject() {
    transform().SetLocalEulerAngles({0, 0, 0});
}

// ---- LevelAnimation -------------------------------------------------------------------------

void LevelAnimation::Describe(nb::TypeBuilder<LevelAnimation>& t) {
    t.Field("animations", &LevelAnimation::animations).Field("delay", &LevelAnimation::delay);
}

void LevelAnimation::OnEnable() {
    mImage = GetComponent<nb::Image>();
    mTransform = GetComponent<nb::RectTransform>();
    StartRoutine(showAnimation());
}

nb::Routine LevelAnimation::showAnimation() {
    struct Step {
        nb::Vec2 size;
        std::size_t picture;
    };
    // Picture 1 comes twice, once growing and once shrinking. At the default delay of 0.15 s a
    // full pulse takes 0.6 s.
    static constexpr std::array<Step, 4> kSteps{{{{52, 36}, 0}, {{76, 46}, 1}, {{90, 56}, 2}, {{76, 46}, 1}}};
    for (;;) {
        for (const Step& s : kSteps) {
            if (nb::RectTransform* rect = mTransform.Get()) rect->SetSize(s.size);
            // A missing image or a list of fewer than three pictures skips only the picture
            // change; the size still pulses and the wait below still runs.
            if (nb::Image* img = mImage.Get(); img && s.picture < animations.size())
                img->sprite = animations[s.picture];
            co_await nb::Wait(delay);
        }
    }
}

// ---- ArrowAnimations ------------------------------------------------------------------------

void ArrowAnimations::Describe(nb::TypeBuilder<ArrowAnimations>& t) {
    t.Field("delayFactor", &ArrowAnimations::delayFactor);
}

void ArrowAnimations::OnEnable() {
    currentIndex = -1;
    StartRoutine(showArrows());
}

nb::Routine ArrowAnimations::showArrows() {
    for (;;) {
        // Counted again at each step, so children removed during a wait cannot leave the index
        // past the end.
        const int count = transform().childCount();
        if (count == 0) co_return;
        currentIndex += 1;
        // With three children the index runs 0, 1, 2 and then 3, which darkens child 2 and returns
        // to 0. A single child is switched off and on again within the same step.
        if (currentIndex >= count) {
            transform().GetChild(count - 1)->gameObject().SetActive(false);
            currentIndex = 0;
        } else if (currentIndex >= 1) {
            transform().GetChild(currentIndex - 1)->gameObject().SetActive(false);
        }
        transform().GetChild(currentIndex)->gameObject().SetActive(true);
        co_await nb::Wait(delayFactor);
    }
}

// ---- BrightUp -------------------------------------------------------------------------------

void BrightUp::Describe(nb::TypeBuilder<BrightUp>& t) {
    t.Field("isDestroyed", &BrightUp::isDestroyed);
}

void BrightUp::OnEnable() {
    image = GetComponent<nb::Image>();
    currentTrans = 255;
    if (nb::Image* img = image.Get()) img->SetEnabled(true);
}

void BrightUp::LateUpdate() {
    nb::Image* img = image.Get();
    // The colour is set before the subtraction: the first frame is fully black, the 102nd is drawn
    // at 2.5 / 255, and the frame after that takes one of the branches below.
    if (currentTrans > 0) {
        if (img) img->color = nb::Color(0, 0, 0, currentTrans / 255.0f);
        currentTrans -= 2.5f;
    } else if (isDestroyed) {
        Destroy(&gameObject());
    } else if (img && img->IsEnabled()) {
        // The IsEnabled test makes this happen once per fade; OnEnable switches the image on again
        // for the next one.
        img->SetEnabled(false);
    }
}

// ---- DisableMe ------------------------------------------------------------------------------

void DisableMe::Describe(nb::TypeBuilder<DisableMe>& t) {
    t.Field("destroy", &DisableMe::destroy).Field("time", &DisableMe::time);
}

// Each activation starts a new wait, so an object that is only deactivated gets its full time when
// shown again.
void DisableMe::OnEnable() {
    StartRoutine(Disable());
}

nb::Routine DisableMe::Disable() {
    co_await nb::Wait(time);
    if (destroy)
        Destroy(&gameObject());
    else
        gameObject().SetActive(false);
}

void RegisterUiAnimTypes(nb::TypeRegistry& registry) {
    registry.Register<DialogAnimation>();
    registry.Register<ButtonAnimation>();
    registry.Register<LevelAnimation>();
    registry.Register<ArrowAnimations>();
    registry.Register<BrightUp>();
    registry.Register<DisableMe>();
}
