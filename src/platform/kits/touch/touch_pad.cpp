/*
 * Turns the drag of one finger into a per-frame look value. OnDrag adds movement to pending_, and
 * PublishFrame moves that sum, plus the desktop look, into value_, which GetAxis then reads. The
 * first finger down owns the pad until it lifts or the pad is disabled.
 */
#include "platform/kits/touch/touch_pad.h"

#include "platform/kits/touch/touch_controls.h"

namespace nb {

void TouchPad::Awake() {
    Graphic::Awake();
    TouchControls::Of(engine());
}

void TouchPad::OnEnable() {
    TouchControls::Of(engine()).Register(this);
}

void TouchPad::OnDisable() {
    TouchControls::Of(engine()).Unregister(this);
    finger_.reset();
    pending_ = value_ = {0, 0};
}

float TouchPad::GetAxis(const std::string& name) const {
    if (name == "Horizontal") return value_.x;
    if (name == "Vertical") return value_.y;
    return 0;
}

void TouchPad::OnPointerDown(const PointerEvent& e) {
    if (!finger_) finger_ = e.pointerId;
}

void TouchPad::OnDrag(const PointerEvent& e) {
    if (finger_ != e.pointerId) return;
    // Screen pixels to canvas units, so the feel does not change with resolution.
    const RectTransform* rt = rectTransform();
    // The first matrix column's length is the pixels per canvas unit: at scale 2, a 30 pixel drag
    // adds 15.
    const float px = rt ? glm::length(Vec2(rt->transform().localToWorldMatrix()[0])) : 1.0f;
    pending_ += e.delta / std::max(1e-3f, px);
}

void TouchPad::OnPointerUp(const PointerEvent& e) {
    if (finger_ != e.pointerId) return;
    // Counts the last movement before ownership is cleared, since OnDrag ignores non-owners.
    OnDrag(e);
    finger_.reset();
}

void TouchPad::PublishFrame() {
    value_ = pending_ * sensitivity + TouchControls::Of(engine()).DesktopLook() * sensitivity;
    pending_ = {0, 0};
}

}  // namespace nb
