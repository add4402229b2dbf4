#pragma once
// Six small components that give the screens their motion. Each runs when its object becomes
// active and stops with it; none is called by other components (buttons, tweens and scenes
// reach their public operations by name).
#include <vector>

#include "platform/core/core.h"
#include "platform/render/texture.h"

namespace nb {
class Image;
class RectTransform;
}  // namespace nb

/// Slides a dialog in from a random screen edge to its resting place, and out again.
class DialogAnimation : public nb::Component {
    NB_COMPONENT(DialogAnimation)

    void OnEnable() override;
    /// The slide-in: from one edge back to local (0, 0, 0) in 2 s.
    void playAnimation();
    /// The slide-out (for a close button): off one edge in 1.25 s, then hideObject.
    void exitAnimation();
    /// Deactivates the dialog.
    void hideObject();

    static void Describe(nb::TypeBuilder<DialogAnimation>& t);

  private:
    int DrawSide();
};

/// Spins a button once about z in 2 s of real time.
class ButtonAnimation : public nb::Component {
    NB_COMPONENT(ButtonAnimation)

    void OnEnable() override;
    /// Back to no rotation (the spin's completion).
    void resetObject();

    static void Describe(nb::TypeBuilder<ButtonAnimation>& t);
};

/// Pulses an image through three pictures and sizes while its object is active.
class LevelAnimation : public nb::Component {
    NB_COMPONENT(LevelAnimation)

    /// The three frames of the pulse.
    std::vector<nb::Asset<nb::Texture>> animations;
    nb::Ref<nb::Image> mImage;
    nb::Ref<nb::RectTransform> mTransform;
    /// Seconds per frame.
    float delay = 0.15f;

    void OnEnable() override;
    nb::Routine showAnimation();

    static void Describe(nb::TypeBuilder<LevelAnimation>& t);
};

/// Lights its children one at a time, first to last, and starts over.
class ArrowAnimations : public nb::Component {
    NB_COMPONENT(ArrowAnimations)

    /// Seconds per step.
    float delayFactor = 0.2f;
    /// The lit child.
    int currentIndex = -1;

    void OnEnable() override;
    nb::Routine showArrows();

    static void Describe(nb::TypeBuilder<ArrowAnimations>& t);
};

/// Fades a black overlay away over 102 frames, whatever the time scale, then removes it.
class BrightUp : public nb::Component {
    NB_COMPONENT(BrightUp)

    /// Remove the object when clear (false: only switch the image off).
    bool isDestroyed = true;
    nb::Ref<nb::Image> image;
    /// Opacity on a 0 to 255 scale.
    float currentTrans = 255;

    void OnEnable() override;
    void LateUpdate() override;

    static void Describe(nb::TypeBuilder<BrightUp>& t);
};

/// Removes (or deactivates) its object `time` seconds of game time after it becomes active.
class DisableMe : public nb::Component {
    NB_COMPONENT(DisableMe)

    /// Remove the object (false: only deactivate it).
    bool destroy = true;
    float time = 2;

    void OnEnable() override;
    nb::Routine Disable();

    static void Describe(nb::TypeBuilder<DisableMe>& t);
};

/// Registers the six components for scene files.
void RegisterUiAnimTypes(nb::TypeRegistry& registry);
