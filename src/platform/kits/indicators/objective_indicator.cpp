#include "platform/kits/indicators/objective_indicator.h"

#include <cmath>

namespace nb {

IndicatorPlacement PlaceIndicator(const CameraView& view, const Vec3& world, float margin) {
    IndicatorPlacement out;
    const Vec3 v = glm::inverse(view.rotation) * (world - view.position);  // +z ahead, +x right, +y up
    const float tanHalf = std::tan(glm::radians(view.fieldOfView) * 0.5f);
    const float aspect = view.height > 0 ? view.width / view.height : 1;
    const Vec2 half{view.width * 0.5f, view.height * 0.5f};
    if (v.z > 1e-3f) {
        const Vec2 ndc{v.x / (v.z * tanHalf * aspect), v.y / (v.z * tanHalf)};
        if (std::abs(ndc.x) <= 1 && std::abs(ndc.y) <= 1) {
            out.onScreen = true;
            out.screen = half + ndc * half;
            out.angle = 90;
            return out;
        }
    }
    // Off screen: the direction from the screen centre toward the point, as seen from the
    // camera's plane. Behind the camera the lateral offset still says which side to turn to.
    Vec2 dir{v.x / aspect, v.y};
    if (v.z <= 1e-3f && glm::length(dir) < 1e-4f) dir = {0, -1};
    if (v.z <= 1e-3f) dir.y = std::min(dir.y, 0.0f);  // behind: never point up past the camera
    if (glm::length(dir) < 1e-6f) dir = {0, -1};
    dir = glm::normalize(dir);
    const Vec2 box = glm::max(half - Vec2(margin), Vec2(1));
    const float sx = std::abs(dir.x) > 1e-6f ? box.x / std::abs(dir.x) : 1e30f;
    const float sy = std::abs(dir.y) > 1e-6f ? box.y / std::abs(dir.y) : 1e30f;
    out.screen = half + dir * std::min(sx, sy);
    out.angle = glm::degrees(std::atan2(dir.y, dir.x));
    return out;
}

std::vector<IndicatorPlacement> LayoutIndicators(Engine& engine, const CameraView& view, float margin) {
    std::vector<IndicatorPlacement> out;
    for (ObjectiveIndicator* ind : engine.FindComponents<ObjectiveIndicator>()) {
        if (!ind->IsEnabled()) continue;
        IndicatorPlacement p =
            PlaceIndicator(view, ind->transform().position() + Vec3{0, ind->heightOffset, 0}, margin);
        p.indicator = ind;
        out.push_back(p);
    }
    return out;
}

void RegisterIndicatorTypes(TypeRegistry& registry) {
    registry.Register<ObjectiveIndicator>();
}

}  // namespace nb
