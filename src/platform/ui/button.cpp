/*
 * Turns a click into calls and the press state into a tint. The scene's on-click list runs first,
 * then the listeners added in code.
 */
#include "platform/ui/button.h"

#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"

namespace nb {

void Button::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    UiSystem::Of(engine());
}

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

Image* Button::image() const {
    return dynamic_cast<Image*>(TargetGraphic());
}

void Button::Click() {
    // Checked here as well because Click can be called directly, without AcceptsPointer being
    // asked.
    if (!interactable || !IsActiveAndEnabled()) return;
    const std::string from = gameObject().Path();
    for (const ButtonCall& call : onClick) call.Invoke(from);
    // Listeners may add listeners; walk a copy.
    const auto copy = listeners_;
    for (const auto& f : copy) {
        // An exception ends only the listener that threw it; the later ones still run.
        try {
            f();
        } catch (const std::exception& e) {
            Log::Warning(from + ": click listener abandoned: " + e.what());
        }
    }
}

void Button::RefreshLook() {
    // Disabled wins over pressed when both hold.
    if (Graphic* g = TargetGraphic())
        g->SetTint(!interactable ? disabledColor : pressed() ? pressedColor : normalColor);
}

}  // namespace nb
