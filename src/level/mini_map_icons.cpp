/*
 * Draws a notched arrow head for each placement that the MiniMap lays out. Positions are worked
 * out in this object's own rectangle and then taken through its world matrix into the sprite
 * batch. Nothing is kept between calls, so the markers follow the map's current layout.
 */
#include "level/mini_map_icons.h"

#include <cmath>

#include "platform/kits/minimap/mini_map.h"

void MiniMapIcons::Describe(nb::TypeBuilder<MiniMapIcons>& t) {
    t.Inherit<nb::Graphic>().Field("map", &MiniMapIcons::map).Field("iconSize", &MiniMapIcons::iconSize);
}

void MiniMapIcons::Populate(nb::SpriteBatch& batch, const nb::UiDrawContext&) {
    nb::MiniMap* m = map.Get();
    // The map found above this object is not stored in the field, so the search runs again on each
    // call while the field is unset.
    if (!m) m = gameObject().GetComponentInParent<nb::MiniMap>();
    const nb::RectTransform* rt = rectTransform();
    if (!m || !rt) return;
    const nb::Vec4 r = rt->rect();
    const nb::Mat4& toScreen = rt->transform().localToWorldMatrix();
    const nb::Vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    const nb::Vec2 half(r.z * 0.5f, r.w * 0.5f);
    for (const nb::MapIconPlacement& p : m->Layout()) {
        // An arrow head: tip along the heading (map up is 0 degrees, clockwise positive).
        const float a = glm::radians(p.heading);
        const nb::Vec2 fwd(std::sin(a), std::cos(a));
        // This is fwd turned a quarter turn clockwise: heading 0 gives fwd (0, 1) and side (1, 0),
        // heading 90 gives fwd (1, 0) and side (0, -1).
        const nb::Vec2 side(fwd.y, -fwd.x);
        const float s = iconSize * p.size * 0.5f;
        // Keep the whole marker inside the map when it sits on the rim.
        const nb::Vec2 at = centre + p.position * (half - nb::Vec2(s));
        const auto screen = [&](nb::Vec2 local) { return nb::Vec2(toScreen * nb::Vec4(local, 0, 1)); };
        nb::Color c = p.color * color;
        const nb::Vec2 tip = screen(at + fwd * s * 1.2f);
        const nb::Vec2 left = screen(at - fwd * s * 0.8f + side * s * 0.8f);
        const nb::Vec2 notch = screen(at - fwd * s * 0.3f);
        const nb::Vec2 right = screen(at - fwd * s * 0.8f - side * s * 0.8f);
        // Two triangles share the edge from tip to notch; a single one could not form the dent at
        // the back.
        batch.Triangles({{tip, {0.5f, 1}, c},
                         {left, {0, 0}, c},
                         {notch, {0.5f, 0.3f}, c},
                         {tip, {0.5f, 1}, c},
                         {notch, {0.5f, 0.3f}, c},
                         {right, {1, 0}, c}});
    }
}
