/*
 * Passes presses on a screen widget to the shared kit under buttonName, one Press and one Release
 * per finger. fingers_ holds the pointers now down, so a repeated down or an unmatched up is
 * ignored and the kit's holder count stays balanced.
 */
#include "platform/kits/touch/touch_button.h"

#include "platform/kits/touch/touch_controls.h"
#include "platform/ui/button.h"

namespace nb {

void TouchButton::Awake() {
    Graphic::Awake();
    TouchControls::Of(engine());
}

void TouchButton::OnDisable() {
    auto& kit = TouchControls::Of(engine());
    // Each finger still down gets its release here, or the button would stay held. With the set
    // emptied, its later pointer-up does nothing.
    for (std::size_t i = 0; i < fingers_.size(); ++i) kit.Release(buttonName);
    fingers_.clear();
}

bool TouchButton::AcceptsPointer() const {
    const Button* b = GetComponent<Button>();
    return IsActiveAndEnabled() && (!b || b->interactable);
}

void TouchButton::OnPointerDown(const PointerEvent& e) {
    if (!fingers_.insert(e.pointerId).second) return;
    TouchControls::Of(engine()).Press(buttonName);
}

void TouchButton::OnPointerUp(const PointerEvent& e) {
    if (fingers_.erase(e.pointerId) == 0) return;
    TouchControls::Of(engine()).Release(buttonName);
}

void TouchButton::Populate(SpriteBatch& batch, const UiDrawContext&) {
    for (const auto& c : gameObject().components())
        if (c.get() != this && dynamic_cast<Graphic*>(c.get()) && c->IsEnabled())
            return;  // has its own picture
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vec4 r = rt->rect();
    const Mat4& m = rt->transform().localToWorldMatrix();
    const Vec2 c = Vec2(m * Vec4(r.x + r.z * 0.5f, r.y + r.w * 0.5f, 0, 1));
    const float rad = 0.5f * std::min(r.z, r.w) * glm::length(Vec2(m[0]));
    Color col = DrawColor();
    // A held disc is more opaque: an alpha of 0.35 becomes 0.63.
    if (held()) col.a = std::min(1.0f, col.a * 1.8f);
    batch.Disc(c, rad, 0, col);
}

}  // namespace nb
