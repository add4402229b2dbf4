/*
 * Turns one finger's position into two axes and draws the stick. A press or drag goes through
 * Steer, which writes value_; release or disabling sets it back to zero. GetAxis then weighs that
 * touch value against the desktop bindings held by the shared controls, while Populate places the
 * knob from the same value_.
 */
#include "platform/kits/touch/touch_stick.h"

#include <cmath>

#include "platform/kits/touch/touch_controls.h"

namespace nb {

void TouchStick::Awake() {
    Graphic::Awake();
    TouchControls::Of(engine());
}

void TouchStick::OnEnable() {
    TouchControls::Of(engine()).Register(this);
}

void TouchStick::OnDisable() {
    TouchControls::Of(engine()).Unregister(this);
    finger_.reset();
    value_ = {0, 0};
}

float TouchStick::TouchAxis(const std::string& name) const {
    if (name == horizontalAxis) return value_.x;
    if (name == verticalAxis) return value_.y;
    return 0;
}

float TouchStick::GetAxis(const std::string& name) const {
    const float touch = TouchAxis(name);
    const float desk = TouchControls::Of(engine()).DesktopAxisValue(name);
    // The stronger source wins instead of the two being summed: touch 0.3 against desktop -1 gives
    // -1. A tie goes to touch.
    return Clamp(std::fabs(touch) >= std::fabs(desk) ? touch : desk, -1, 1);
}

void TouchStick::OnPointerDown(const PointerEvent& e) {
    if (finger_) return;  // another finger already steers
    finger_ = e.pointerId;
    Steer(e.position);
}

void TouchStick::OnDrag(const PointerEvent& e) {
    if (finger_ == e.pointerId) Steer(e.position);
}

void TouchStick::OnPointerUp(const PointerEvent& e) {
    if (finger_ != e.pointerId) return;
    finger_.reset();
    value_ = {0, 0};
}

void TouchStick::Steer(const Vec2& screen) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    // Work in the stick's own rect space so canvas scale and rotation drop out.
    const Vec2 local = rt->ScreenToLocal(screen);
    const Vec4 r = rt->rect();
    const Vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    const float rad = radius > 0 ? radius : r.z * 0.5f;
    Vec2 v = (local - centre) / std::max(1e-3f, rad);
    const float len = glm::length(v);
    // Only pushes beyond the rim are shortened, so v keeps its direction and its length now equals
    // mag below.
    if (len > 1) v /= len;
    const float mag = std::min(1.0f, len);
    // With a dead zone of 0.08, a push of 0.54 of the radius gives (0.54 - 0.08) / 0.92 = 0.5, and
    // a full push still gives 1.
    if (mag < deadZone) {
        value_ = {0, 0};
        return;
    }
    // Rescale past the dead zone so small pushes start from zero, not from a jump.
    value_ = v / std::max(1e-6f, mag) * ((mag - deadZone) / (1 - deadZone));
}

void TouchStick::Populate(SpriteBatch& batch, const UiDrawContext&) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vec4 r = rt->rect();
    const Mat4& m = rt->transform().localToWorldMatrix();
    const float rad = radius > 0 ? radius : r.z * 0.5f;
    const Vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    const float px = glm::length(Vec2(m[0]));  // pixels per canvas unit here
    const Vec2 c = Vec2(m * Vec4(centre, 0, 1));
    const Color col = DrawColor();
    batch.Disc(c, rad * px, rad * px * 0.9f, col);
    batch.Disc(c, rad * px * 0.88f, 0, {col.r, col.g, col.b, col.a * 0.25f});
    // The zero in w leaves out the matrix's translation, which c already contains; the offset is
    // only rotated and scaled.
    const Vec2 knob = c + Vec2(m * Vec4(value_ * rad, 0, 0));
    batch.Disc(knob, rad * px * 0.4f, 0, {col.r, col.g, col.b, std::min(1.0f, col.a * 1.8f)});
}

}  // namespace nb
