#pragma once
// Draws the mini-map's icons over its picture: one small marker per map item, placed where
// the map kit lays it out, pointing along the object's heading. Sits on a child of the map
// widget and fills that child's rectangle.
#include "platform/ui/graphic.h"

namespace nb {
class MiniMap;
}

class MiniMapIcons : public nb::Graphic {
    NB_COMPONENT(MiniMapIcons)

  public:
    MiniMapIcons() { raycastTarget = false; }

    /// The map whose layout is drawn; the nearest MiniMap above this object when unset.
    nb::Ref<nb::MiniMap> map;
    /// Marker size in canvas units for an item of size 1.
    float iconSize = 14;

    void Populate(nb::SpriteBatch& batch, const nb::UiDrawContext& ctx) override;

    static void Describe(nb::TypeBuilder<MiniMapIcons>& t);
};
