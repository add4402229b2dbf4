/*
 * Places marked objects on a map centred on a target, and keeps a camera looking straight down
 * from above it. Layout reads the live items afresh on each call and stores nothing. An item asked
 * to go first only sets a flag; its own Update then lowers the fade, which DisplayColor turns into
 * alpha, until IsGone drops it from the layout.
 */
#include "platform/kits/minimap/mini_map.h"

#include <cmath>

namespace nb {

// Only the flag is set, so asking twice does not restart a fade under way.
void MapItem::RemoveIcon() {
    removing_ = true;
}

void MapItem::Update() {
    if (!removing_ || fade_ <= 0) return;
    // fade_ runs from 1 to 0: with fadeTime 0.5, a tick of 0.1 s takes off 0.2. A fadeTime of 0 or
    // less takes the whole 1 at once and avoids a division by zero.
    fade_ -= fadeTime > 0 ? Time().deltaTime / fadeTime : 1.0f;
    if (fade_ <= 0) {
        fade_ = 0;
        SetEnabled(false);
    }
}

Color MapItem::DisplayColor() const {
    Color c = color;
    if (c.a <= 0) {
        switch (kind) {
            case MapIconKind::Player:
                c = {0.35f, 0.75f, 1.0f, 1};
                break;
            case MapIconKind::Enemy:
                c = {0.95f, 0.25f, 0.2f, 1};
                break;
            case MapIconKind::Civilian:
                c = {0.9f, 0.9f, 0.85f, 1};
                break;
            case MapIconKind::Objective:
                c = {1.0f, 0.8f, 0.2f, 1};
                break;
            case MapIconKind::Item:
                c = {0.4f, 0.9f, 0.4f, 1};
                break;
        }
    }
    c.a *= Alpha();
    return c;
}

void MapItem::Describe(TypeBuilder<MapItem>& t) {
    t.Field("kind", &MapItem::kind)
        .Field("color", &MapItem::color)
        .Field("size", &MapItem::size)
        .Field("fadeTime", &MapItem::fadeTime)
        .Method("RemoveIcon", &MapItem::RemoveIcon);
}

void MiniMap::LateUpdate() {
    GameObject* t = target.Get();
    GameObject* cam = mapCamera.Get();
    if (!t || !cam) return;
    const Vec3 p = t->transform().position();
    cam->transform().SetPosition(p + Vec3{0, cameraHeight, 0});
    const float yaw = rotateWithTarget ? EulerAngles(t->transform().rotation()).y : 0.0f;
    cam->transform().SetRotation(Euler(90, yaw, 0));
}

std::vector<MapIconPlacement> MiniMap::Layout() const {
    std::vector<MapIconPlacement> out;
    GameObject* t = target.Get();
    if (!t || range <= 0) return out;
    const Vec3 centre = t->transform().position();
    const float yaw = rotateWithTarget ? EulerAngles(t->transform().rotation()).y : 0.0f;
    // Undoing the target's yaw makes its forward the map's +y. Pitch and roll are left out, so the
    // map stays flat.
    const Quat toMap = glm::inverse(Euler(0, yaw, 0));
    for (MapItem* item : engine().FindComponents<MapItem>()) {
        if (!item->IsEnabled() || item->IsGone()) continue;
        const GameObject* g = &item->gameObject();
        const Vec3 local = toMap * (g->transform().position() - centre);
        MapIconPlacement p;
        p.item = item;
        p.position = {local.x / range, local.z / range};
        // The larger axis decides, as the map is a square: with range 40, an offset of (80, 20)
        // gives (2, 0.5), and dividing by 2 puts it on the rim at (1, 0.25), in the same
        // direction.
        const float len = std::max(std::abs(p.position.x), std::abs(p.position.y));
        if (len > 1) {
            if (!clampToRim) continue;
            p.position /= len;
            p.onRim = true;
        }
        p.color = item->DisplayColor();
        p.size = item->size;
        p.heading = EulerAngles(g->transform().rotation()).y - yaw;
        out.push_back(p);
    }
    return out;
}

void MiniMap::Describe(TypeBuilder<MiniMap>& t) {
    t.Field("target", &MiniMap::target)
        .Field("range", &MiniMap::range)
        .Field("rotateWithTarget", &MiniMap::rotateWithTarget)
        .Field("clampToRim", &MiniMap::clampToRim)
        .Field("mapCamera", &MiniMap::mapCamera)
        .Field("cameraHeight", &MiniMap::cameraHeight);
}

void RegisterMiniMapTypes(TypeRegistry& registry) {
    registry.Register<MapItem>();
    registry.Register<MiniMap>();
}

}  // namespace nb
