#pragma once
// A virtual button by name ("Jump", "Punch", ...): held while a finger (or the mouse) is on
// it, "down" for the one frame it was pressed; ask the kit (TouchControls) by name. Several
// fingers on several buttons work at once. Respects a Button's interactable flag on the same
// object. Draws a translucent disc unless the object has its own picture.
#include <set>
#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace nb {

class TouchButton : public Graphic, public PointerHandler {
    NB_COMPONENT(TouchButton)

  public:
    TouchButton() { color = {1, 1, 1, 0.35f}; }

    std::string buttonName = "Jump";

    bool held() const { return !fingers_.empty(); }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    bool AcceptsPointer() const override;
    void Populate(SpriteBatch& batch, const UiDrawContext& ctx) override;

    static void Describe(TypeBuilder<TouchButton>& t) {
        t.Inherit<Graphic>().Field("buttonName", &TouchButton::buttonName);
    }

  private:
    std::set<int> fingers_;
};

}  // namespace nb
