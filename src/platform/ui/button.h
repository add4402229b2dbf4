#pragma once
// A pressable widget: tints its target graphic for pressed and disabled looks, and on click
// runs its on-click list (methods by name, from scene files) and any listeners added in code.
// A non-interactable button ignores presses and shows the disabled colour.
#include <functional>
#include <vector>

#include "platform/ui/button_call.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace nb {

class Image;

class Button : public Component, public PointerHandler {
    NB_COMPONENT(Button)

  public:
    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Graphic tinted by state; empty means the object's own graphic.
    Ref<Graphic> targetGraphic;
    std::vector<ButtonCall> onClick;

    /// Called on every click after the on-click list, until the button is destroyed.
    void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    /// Does what a click does (if interactable).
    void Click();
    bool pressed() const { return pressCount_ > 0; }
    /// The target graphic as an Image (the "button picture"), or nullptr.
    Image* image() const;
    Graphic* TargetGraphic() const;
    /// Applies the state colour to the target graphic (the UI does it before drawing).
    void RefreshLook();

    void Awake() override;
    void OnPointerDown(const PointerEvent&) override { ++pressCount_; }
    void OnPointerUp(const PointerEvent&) override { pressCount_ = std::max(0, pressCount_ - 1); }
    void OnPointerClick(const PointerEvent&) override { Click(); }
    bool AcceptsPointer() const override { return interactable && IsActiveAndEnabled(); }
    void OnDisable() override { pressCount_ = 0; }

    static void Describe(TypeBuilder<Button>& t) {
        t.Field("interactable", &Button::interactable)
            .Field("normalColor", &Button::normalColor)
            .Field("pressedColor", &Button::pressedColor)
            .Field("disabledColor", &Button::disabledColor)
            .Field("targetGraphic", &Button::targetGraphic)
            .Field("onClick", &Button::onClick)
            .Method("Click", &Button::Click);
    }

  private:
    std::vector<std::function<void()>> listeners_;
    int pressCount_ = 0;
};

}  // namespace nb
