// Levels 5 and 7 as they are spawned, without playing: the cast the levels promise, every guard
// and pickup on the navmesh from the start, the canal's bridges and slipways in level 5, the
// rooftop in level 7 with its guards up there, the climb to the neighbouring roof and the chest
// past them.
#include <algorithm>
#include <cmath>
#include <map>

#include "e2e/bot/bot_fixture.h"
#include "level57_world.h"
#include "platform/anim/rig.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/hero_ctrl.h"

namespace {

using level57::Group;
using level57::Named;
using level57::WayLength;

std::map<std::string, int> CastByKind(nb::Engine& engine) {
    std::map<std::string, int> kinds;
    for (nb::GameObject* g : Group(engine, "Guards")) {
        nb::Rig* rig = g->GetComponentInChildren<nb::Rig>();
        ++kinds[rig ? rig->variant : "?"];
        EXPECT_EQ(g->tag(), "Enemy") << g->name();
    }
    return kinds;
}

/// A swimmer heading for the slipway: the stick forward, a drag on the camera pad that turns
/// him toward +x and tilts the view up (under water he swims where the camera looks).
class SwimEast : public HeroControlSource {
  public:
    explicit SwimEast(HeroCtrl& hero) : hero_(hero) {}
    void Fill(HeroControls& out, float) override {
        const nb::Vec3 f = hero_.transform().forward();
        float turn = 90.0f - std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
        while (turn > 180) turn -= 360;
        while (turn < -180) turn += 360;
        out.look = {std::clamp(turn / 2.0f, -6.0f, 6.0f), 1.0f};
        out.move = {0, 1};
    }

  private:
    HeroCtrl& hero_;
};

class LevelContent : public BotLevel {
  protected:
    nb::Vec3 start() { return engine->FindWithTag("Player")->transform().position(); }
    void ExpectReachable(const char* group) {
        for (nb::GameObject* o : Group(*engine, group))
            EXPECT_GT(WayLength(*engine, start(), o->transform().position()), 0) << o->name() << " reachable";
    }
};

TEST_F(LevelContent, the_royal_area_has_its_cast_canal_bridges_and_slipways) {
    Start(5, LevelBot::Mode::Complete, 1);
    const auto kinds = CastByKind(*engine);
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"CaptainFighter", 4}, {"Guard", 2}, {"SwordGuard", 5}}));
    EXPECT_NE(Named(*engine, "Guards", "HeadGuard"), nullptr) << "the head guard is one of the captains";
    ASSERT_EQ(Group(*engine, "Rings").size(), 1u);
    nb::GameObject* ring = Group(*engine, "Rings")[0];
    EXPECT_EQ(ring->name(), "Ring_SpellBook");
    EXPECT_EQ(ring->transform().GetChild(0)->gameObject().name(), "BookVisual");
    int arrows = 0, stars = 0;
    for (nb::GameObject* p : Group(*engine, "Pickups"))
        (p->name().find("Arrows") != std::string::npos ? arrows : stars) += 1;
    EXPECT_EQ(arrows, 2);
    EXPECT_EQ(stars, 2);
    // Every guard the kills are counted on, every pickup and the book can be walked to.
    ExpectReachable("Guards");
    ExpectReachable("Pickups");
    ExpectReachable("Rings");
    EXPECT_GT(ring->transform().position().z, 30)
        << "the book lies in the palace, beyond the canal and the gate";

    // The canal: water the hero swims in, 2.8 m deep, crossing from wall to wall.
    nb::GameObject* water = Named(*engine, "Triggers", "WaterTrigger");
    ASSERT_NE(water, nullptr);
    const nb::Bounds w = water->GetComponent<nb::BoxCollider>()->bounds();
    EXPECT_NEAR(w.size().y, 2.8f, 0.01f);
    EXPECT_GT(w.size().x, 70) << "the canal crosses the whole quarter";
    // Both bridges carry the navmesh across it, above the water; the way from the town to the
    // palace uses one of them.
    for (float x : {-14.0f, 16.0f}) {
        std::vector<nb::Vec3> corners;
        ASSERT_TRUE(nb::NavMeshSystem::Of(engine->activeScene())
                        .CalculatePath({x, 0, w.min.z - 2}, {x, 0, w.max.z + 2}, corners));
        EXPECT_NEAR(nb::Distance(corners.back(), nb::Vec3(x, 0, w.max.z + 2)), 0, 0.3f) << "bridge at " << x;
        for (const nb::Vec3& c : corners)
            EXPECT_GT(c.y, -0.2f) << "over the bridge at " << x << ", not in the water";
        float len = 0;
        for (std::size_t i = 1; i < corners.size(); ++i) len += nb::Distance(corners[i - 1], corners[i]);
        EXPECT_LT(len, w.size().z + 4.5f) << "straight over the bridge at " << x;
    }
    // The slipways: from below the floating swimmer's feet up to the bank, gently enough to wade.
    int slipways = 0;
    for (nb::GameObject* o : Group(*engine, "Environment")) {
        if (o->name().rfind("Slipway", 0) != 0 || o->name().find("_Landing") != std::string::npos) continue;
        ++slipways;
        const nb::Bounds b = o->GetComponent<nb::BoxCollider>()->bounds();
        EXPECT_LT(b.min.y, w.max.y - 1.6f - 0.5f) << o->name() << " reaches down past a swimmer's feet";
        EXPECT_NEAR(b.max.y, 0, 0.35f) << o->name() << " comes up to the bank";
        EXPECT_TRUE(w.Contains(nb::Vec3(b.center().x, w.center().y, b.center().z)))
            << o->name() << " in the canal";
        const float along = std::max(b.size().x, b.size().z);
        EXPECT_LT(std::atan2(b.size().y, along) * 180 / 3.14159f, 26.0f) << o->name();
    }
    EXPECT_EQ(slipways, 2) << "one on each quay";
}

// The canal's water and its south slipway through the hero's own swimming: dropped in the water
// short of the slipway and swimming at it with the stick forward, he wades up it and stands on
// dry stone out of the water.
TEST_F(LevelContent, a_swimmer_in_the_canal_climbs_out_by_the_slipway) {
    Start(5, LevelBot::Mode::Complete, 1);
    engine->services().Remove<BotRun>();
    // No intro: it would hold the hero for its length.
    engine->Find("CutSceneController")->SetActive(false);
    HeroCtrl* hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
    hero->SetControlSource(std::make_unique<SwimEast>(*hero));
    nb::GameObject* slipway = Named(*engine, "Environment", "SlipwayS");
    ASSERT_NE(slipway, nullptr);
    const nb::Bounds ramp = slipway->GetComponent<nb::BoxCollider>()->bounds();
    engine->Frame(1.0f / 60.0f);
    // In the water 3 m short of the ramp's foot, facing up it (+x).
    hero->transform().SetPosition({ramp.min.x - 3, -1.6f, ramp.center().z});
    hero->transform().SetRotation(nb::Euler(0, 90, 0));
    if (nb::Rigidbody* body = hero->GetComponent<nb::Rigidbody>())
        body->SetPosition(hero->transform().position());
    bool swam = false, out = false;
    for (int i = 0; i < 60 * 30 && !out; ++i) {
        engine->Frame(1.0f / 60.0f);
        swam |= hero->baseState == HeroCtrl::BaseState::Swim;
        const nb::Vec3 at = hero->transform().position();
        out = swam && hero->baseState == HeroCtrl::BaseState::Base && at.y > -0.35f && at.x > ramp.center().x;
    }
    EXPECT_TRUE(swam) << "the canal's water made him swim";
    EXPECT_TRUE(out) << "out of the water up the slipway; he is at (" << hero->transform().position().x
                     << ", " << hero->transform().position().y << ", " << hero->transform().position().z
                     << ") in state " << static_cast<int>(hero->baseState);
}

TEST_F(LevelContent, the_rooftop_has_its_guards_on_the_roof_a_climb_beside_it_and_the_chest_past_them) {
    Start(7, LevelBot::Mode::Complete, 1);
    const auto kinds = CastByKind(*engine);
    EXPECT_EQ(kinds.at("PersonalGuard"), 5);
    ASSERT_EQ(Group(*engine, "Rings").size(), 1u);
    nb::GameObject* ring = Group(*engine, "Rings")[0];
    EXPECT_EQ(ring->name(), "Ring_TreasureChest");
    EXPECT_EQ(ring->transform().GetChild(0)->gameObject().name(), "ChestVisual");
    int arrows = 0;
    for (nb::GameObject* p : Group(*engine, "Pickups"))
        arrows += p->name().find("Arrows") != std::string::npos;
    EXPECT_EQ(arrows, 2);
    ExpectReachable("Pickups");

    const float roof = ring->transform().position().y;
    EXPECT_GT(roof, 6) << "the chest is on the roof";
    // The climbing wall's top is the neighbouring roof, of the same height; its "Climb" is there.
    nb::GameObject* wall = Named(*engine, "Climbables", "climbWall");
    ASSERT_NE(wall, nullptr);
    EXPECT_NE(Named(*engine, "Triggers", "Climb"), nullptr);
    const nb::Vec3 top = wall->transform().position();
    EXPECT_NEAR(top.y, roof, 0.05f);
    const nb::Vec3 foot = top - wall->transform().forward() * 0.7f;
    EXPECT_GT(WayLength(*engine, start(), {foot.x, 0, foot.z}), 0) << "the wall's foot is in the lane";
    const nb::Vec3 landing = top + wall->transform().forward() * 0.8f;
    auto& physics = nb::PhysicsWorld::Of(engine->activeScene());
    int personal = 0;
    for (nb::GameObject* g : Group(*engine, "Guards")) {
        nb::Rig* rig = g->GetComponentInChildren<nb::Rig>();
        if (!rig || rig->variant != "PersonalGuard") continue;
        ++personal;
        const nb::Vec3 at = g->transform().position();
        EXPECT_NEAR(at.y, roof, 0.3f) << g->name() << " on the roof";
        EXPECT_LT(WayLength(*engine, start(), at), 0) << g->name() << ": no stair leads up to him";
        EXPECT_GT(WayLength(*engine, landing, at), 0) << g->name() << " reached from the climb's top";
        // Nearer the climb than the chest is: the chest lies past every guard.
        EXPECT_LT(nb::Distance(landing, at), nb::Distance(landing, ring->transform().position()))
            << g->name();
        // Within a bow's range of the neighbouring roof, where an arrow flies level and clear.
        bool clear = false;
        for (float z = landing.z; z < landing.z + 12 && !clear; z += 0.5f) {
            const nb::Vec3 eye{landing.x + 2.5f, roof + 1.4f, z};
            if (nb::Distance(eye, at) < 16.5f &&
                !physics.Linecast(eye, at + nb::Vec3(0, 1.2f, 0), nb::LayerMask::Only(0)))
                clear = true;
        }
        EXPECT_TRUE(clear) << g->name() << " can be shot from the neighbouring roof";
    }
    EXPECT_EQ(personal, 5);
    EXPECT_GT(WayLength(*engine, landing, ring->transform().position()), 0) << "the plank leads to the chest";
    // The secret room: the second arrows lie behind the bookcase, inside the King's house.
    nb::GameObject* secret = Named(*engine, "Pickups", "Arrows_Pickup_2");
    ASSERT_NE(secret, nullptr);
    EXPECT_GT(secret->transform().position().z, 12) << "behind the secret wall";
}

}  // namespace
