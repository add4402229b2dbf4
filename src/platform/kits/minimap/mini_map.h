#pragma once
// The mini-map kit: a map that follows a target object, and icons on objects (MapItem) shown
// on it. The map keeps an optional top-down camera object above its target (that camera may
// render into a texture shown in a UI image); the icon layout is computed here, so whatever
// draws the map only places the icons it is given.
#include <vector>

#include "platform/core/core.h"

namespace nb {

enum class MapIconKind { Player, Enemy, Civilian, Objective, Item };

template <>
struct EnumNames<MapIconKind> {
    static std::vector<std::pair<std::string_view, MapIconKind>> Get() {
        return {{"Player", MapIconKind::Player},
                {"Enemy", MapIconKind::Enemy},
                {"Civilian", MapIconKind::Civilian},
                {"Objective", MapIconKind::Objective},
                {"Item", MapIconKind::Item}};
    }
};

/// An icon for its object on every mini-map.
class MapItem : public Component {
    NB_COMPONENT(MapItem)

    MapIconKind kind = MapIconKind::Enemy;
    /// Alpha 0 picks the kind's own colour.
    Color color{0, 0, 0, 0};
    float size = 1;
    /// Seconds the icon takes to fade once removal is asked for.
    float fadeTime = 0.5f;

    /// Asks for the icon to go; it fades out and is dropped in the kit's own time.
    void RemoveIcon();
    bool IsRemoving() const { return removing_; }
    /// Fully gone (faded out).
    bool IsGone() const { return removing_ && fade_ <= 0; }
    float Alpha() const { return removing_ ? std::max(0.0f, fade_) : 1.0f; }
    Color DisplayColor() const;

    void Update() override;
    static void Describe(TypeBuilder<MapItem>& t);

  private:
    bool removing_ = false;
    float fade_ = 1;
};

/// One icon as the map shows it this frame.
struct MapIconPlacement {
    Ref<MapItem> item;
    /// Position on the map, -1..1 on both axes (x right, y up = the map's forward); values
    /// beyond ±1 are clamped to the rim when `clampToRim` is set.
    Vec2 position{};
    Color color{};
    float size = 1;
    /// Rotation of the icon in degrees (the object's heading relative to the map's up).
    float heading = 0;
    bool onRim = false;
};

class MiniMap : public Component {
    NB_COMPONENT(MiniMap)

    Ref<GameObject> target;
    /// World metres from the centre to the map's edge.
    float range = 40;
    /// The map turns with the target's heading (else north stays up).
    bool rotateWithTarget = true;
    /// Icons beyond the range sit on the rim instead of vanishing.
    bool clampToRim = true;
    /// A top-down camera object kept above the target, or none.
    Ref<GameObject> mapCamera;
    float cameraHeight = 60;

    void SetTarget(GameObject* t) { target = t; }
    void LateUpdate() override;
    /// The icons to draw now (items of the live scenes, faded ones excluded).
    std::vector<MapIconPlacement> Layout() const;

    static void Describe(TypeBuilder<MiniMap>& t);
};

void RegisterMiniMapTypes(TypeRegistry& registry);

}  // namespace nb
