#include "platform/render/trail_renderer.h"

namespace nb {

float TrailRenderer::AgeFraction(const Point& p) const {
    return time <= 0 ? 1.0f : Clamp01(static_cast<float>(now_ - p.time) / time);
}

void TrailRenderer::LateUpdate() {
    now_ = Time().time;
    std::erase_if(points_, [&](const Point& p) { return now_ - p.time > static_cast<double>(time); });
    if (!emitting) return;
    const Vec3 pos = transform().position();
    if (points_.empty() || Distance(points_.back().position, pos) >= minVertexDistance) {
        points_.push_back({pos, now_});
    } else {
        // Standing still: the head follows the object so the trail does not lag.
        points_.back().position = pos;
    }
}

}  // namespace nb
