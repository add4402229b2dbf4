/*
 * Checks where a minimap places its icons and when they leave it. Placements are worked out on
 * request from the current transforms, relative to the target's position and heading and scaled so
 * that the map's range becomes 1. Fading, dropping destroyed objects and moving the map camera are
 * checked after engine frames, so those tests step the engine first.
 */
#include <gtest/gtest.h>

#include "platform/kits/minimap/mini_map.h"

using namespace nb;

namespace {
struct MapFixture : ::testing::Test {
    Engine engine;
    GameObject* hero = engine.activeScene().CreateObject("Hero");
    GameObject* guard = engine.activeScene().CreateObject("Guard");
    GameObject* cam = engine.activeScene().CreateObject("MapCamera");
    MiniMap* map = engine.activeScene().CreateObject("MiniMap")->AddComponent<MiniMap>();
    MapItem* icon = guard->AddComponent<MapItem>();
    MapFixture() {
        map->SetTarget(hero);
        // Sets the scale of the expected numbers: 10 m from the target is 10 / 20 = 0.5 on the
        // map.
        map->range = 20;
        map->mapCamera = cam;
    }
    // The result points into the list passed in. A temporary list will do for a null check in the
    // same expression, but not for keeping the pointer.
    const MapIconPlacement* Find(MapItem* item, const std::vector<MapIconPlacement>& l) {
        for (const auto& p : l)
            if (p.item.Get() == item) return &p;
        return nullptr;
    }
};
}  // namespace

TEST_F(MapFixture, icons_follow_their_objects_relative_to_the_target) {
    guard->transform().SetPosition({10, 0, 0});
    auto layout = map->Layout();
    ASSERT_NE(Find(icon, layout), nullptr);
    EXPECT_NEAR(Find(icon, layout)->position.x, 0.5f, 1e-4);
    EXPECT_NEAR(Find(icon, layout)->position.y, 0.0f, 1e-4);

    // Turning the hero to face the guard puts the guard straight ahead (map up).
    hero->transform().SetRotation(Euler(0, 90, 0));
    layout = map->Layout();
    EXPECT_NEAR(Find(icon, layout)->position.x, 0.0f, 1e-4);
    EXPECT_NEAR(Find(icon, layout)->position.y, 0.5f, 1e-4);

    // 100 / 20 would be 5, far outside the map, so the icon is held at 1 on the rim.
    guard->transform().SetPosition({100, 0, 0});
    layout = map->Layout();
    EXPECT_TRUE(Find(icon, layout)->onRim);
    EXPECT_NEAR(Find(icon, layout)->position.y, 1.0f, 1e-4);

    hero->transform().SetPosition({3, 0, 4});
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(cam->transform().position().x, 3, 1e-4) << "the map camera keeps above the target";
    EXPECT_NEAR(cam->transform().position().y, map->cameraHeight, 1e-4);
    EXPECT_NEAR(cam->transform().forward().y, -1, 1e-4) << "and looks straight down";
}

TEST_F(MapFixture, removed_icons_fade_then_vanish_and_destroyed_objects_drop_out) {
    guard->transform().SetPosition({5, 0, 5});
    icon->RemoveIcon();
    EXPECT_NE(Find(icon, map->Layout()), nullptr) << "not at once";
    // One second of frames, which has to be enough for the fade to finish.
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(Find(icon, map->Layout()), nullptr);

    GameObject* other = engine.activeScene().CreateObject("Civ");
    auto* civ = other->AddComponent<MapItem>();
    civ->kind = MapIconKind::Civilian;
    // The guard's icon has already gone, so the one left is the civilian's.
    EXPECT_EQ(map->Layout().size(), 1u);
    engine.Destroy(other);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(map->Layout().empty());
}
