/*
 * Converts between a pointer position, a value in the slider's range and the anchors that show it.
 * A drag is projected onto the slider's own rectangle and ends in SetValue, which tells the
 * listeners; UpdateVisuals later turns the value into anchors. The fill and handle therefore move
 * only at the next visual update, which has to come before their layout.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/ui/ui_system.h"

namespace nb {

void Slider::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    UiSystem::Of(engine());
}

float Slider::Clamped(float v) const {
    // A range given backwards, such as 10 to 0, still clamps.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    const float nv = Clamped(v);
    if (nv == value) return;
    value = nv;
    // Iterates a copy, because a listener may call AddListener and reallocate the vector.
    const auto copy = listeners_;
    for (const auto& f : copy) f(value);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return Clamp01((Clamped(value) - minValue) / (maxValue - minValue));
}

void Slider::UpdateVisuals() {
    // Catches values written straight to the field; listeners are not told.
    value = Clamped(value);
    const float t = normalizedValue();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.Get()) {
        // At t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed.
        fill->anchorMin[axis] = reverse ? 1 - t : 0;
        fill->anchorMax[axis] = reverse ? 1 : t;
        fill->anchorMin[1 - axis] = 0;
        fill->anchorMax[1 - axis] = 1;
        // Along the bar the anchors alone size the fill.
        fill->sizeDelta[axis] = 0;
        fill->anchoredPosition[axis] = 0;
    }
    if (RectTransform* handle = handleRect.Get()) {
        const float at = reverse ? 1 - t : t;
        handle->anchorMin[axis] = handle->anchorMax[axis] = at;
        handle->anchorMin[1 - axis] = 0;
        handle->anchorMax[1 - axis] = 1;
    }
}

void Slider::DragTo(const Vec2& screen) {
    if (!AcceptsPointer()) return;
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Vec2 local = rt->ScreenToLocal(screen);
    const Vec4 r = rt->rect();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    // The floor on the length avoids dividing by zero on a collapsed rectangle.
    float t = vertical ? (local.y - r.y) / std::max(1e-3f, r.w) : (local.x - r.x) / std::max(1e-3f, r.z);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetValue(Lerp(minValue, maxValue, Clamp01(t)));
}

}  // namespace nb
