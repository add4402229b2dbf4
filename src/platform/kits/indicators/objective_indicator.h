#pragma once
// The objective-indicator kit: a marker above each marked object while it is on screen, and an
// arrow at the screen edge pointing toward it while it is not. The placement is computed here
// from a camera view; the HUD (or any overlay) draws what Layout returns.
#include <vector>

#include "platform/core/core.h"

namespace nb {

/// Marks its object for the indicator overlay.
class ObjectiveIndicator : public Component {
    NB_COMPONENT(ObjectiveIndicator)

    /// World height of the marker above the object's origin.
    float heightOffset = 2.2f;
    Color color{1.0f, 0.82f, 0.25f, 1};

    /// Switches the marker off for good (a dead guard's, say).
    void SwitchOff() { SetEnabled(false); }

    static void Describe(TypeBuilder<ObjectiveIndicator>& t) {
        t.Field("heightOffset", &ObjectiveIndicator::heightOffset)
            .Field("color", &ObjectiveIndicator::color)
            .Method("SwitchOff", &ObjectiveIndicator::SwitchOff);
    }
};

/// What a perspective camera sees: enough to project points to the screen.
struct CameraView {
    Vec3 position{};
    Quat rotation{1, 0, 0, 0};
    /// Vertical field of view, degrees.
    float fieldOfView = 60;
    float width = 1280, height = 720;
};

struct IndicatorPlacement {
    Ref<ObjectiveIndicator> indicator;
    bool onScreen = false;
    /// Pixels from the bottom-left corner: the marker, or the arrow on the edge.
    Vec2 screen{};
    /// Direction the edge arrow points, degrees counter-clockwise from screen right.
    float angle = 0;
};

/// Screen placement of one world point: on screen, or clamped to the edge inset by `margin`
/// pixels with the arrow's direction. Points behind the camera always go to the edge.
IndicatorPlacement PlaceIndicator(const CameraView& view, const Vec3& world, float margin = 40);

/// Placements of every enabled indicator on an active object of the live scenes.
std::vector<IndicatorPlacement> LayoutIndicators(Engine& engine, const CameraView& view, float margin = 40);

void RegisterIndicatorTypes(TypeRegistry& registry);

}  // namespace nb
