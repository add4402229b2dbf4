// Swimming in the yard's pool: steps up to a rim, a ramp down into water 2.7 m deep (surface
// at 2.7, shoreline on the ramp at z 32.75), the deep end from z 39.5 to 44.5.
#include <cmath>
#include <functional>
#include <string>

#include "core/game_constants.h"
#include "platform/core/log.h"
#include "platform/core/type_builder.h"
#include "platform/physics/box_collider.h"
#include "player/level_triggers.h"
#include "yard_run.h"

/// A ring that opens the objective dialog, which holds the hero where he stands.
class ObjectiveRing : public nb::Component, public RingTrigger {
    NB_COMPONENT(ObjectiveRing)
    void checkNextState(HeroCtrl&, SoundManager&) override {
        GameConstants::currentGameState = GameConstants::GameState::LevelObjective;
    }
    static void Describe(nb::TypeBuilder<ObjectiveRing>&) {}
};

namespace climbtest {
namespace {

using B = HeroCtrl::BaseState;
constexpr float kSurface = 2.7f;

class Swimming : public YardRun {
  public:
    float Depth() const { return kSurface - Position().y; }
    /// Walks him from the rim down the ramp into the deep end and lets him settle.
    void WadeIn() {
        Place({18, 2.95f, 31.7f});
        Key(KeyCode::W, true);
        Run(4.0f);
        Key(KeyCode::W, false);
        Run(3.0f);
    }
};

TEST_F(Swimming, walking_into_the_water_swims_and_floats_at_the_set_depth) {
    WadeIn();
    ASSERT_EQ(hero->baseState, B::Swim);
    EXPECT_EQ(hero->a->runtimeAnimatorController().get(), hero->animCtrl.swim.get());
    EXPECT_NEAR(hero->distY, kSurface, 1e-3f);
    EXPECT_FALSE(hero->rb->useGravity());
    EXPECT_FLOAT_EQ(hero->rb->drag(), hero->waterDrag);
    EXPECT_GT(Position().z, 36.0f) << "he swam out over the ramp";
    // Held near the floating depth: feet 1.6 below the surface, a little bob either way.
    float lo = 10, hi = -10;
    Run(2.0f, [&] {
        lo = std::min(lo, Depth());
        hi = std::max(hi, Depth());
        return false;
    });
    EXPECT_GT(lo, hero->offsetToSurf - 0.25f);
    EXPECT_LT(hi, hero->offsetToSurf + 0.25f);
    EXPECT_NEAR(hero->a->GetFloat("WaterLevel"), Depth(), 0.05f);
}

TEST_F(Swimming, diving_follows_the_cameras_look_down) {
    WadeIn();
    ASSERT_EQ(hero->baseState, B::Swim);
    // The pad pitches the view only while the stick moves him (standing still, it orbits).
    Key(KeyCode::S, true);
    for (int i = 0; i < 20 && hero->cam->forward().y > -0.65f; ++i) DragPad({0, -30}, 4);
    Key(KeyCode::S, false);
    Run(1.0f);
    const Vec3 look = hero->cam->forward();
    ASSERT_LT(look.y, -0.5f) << "the camera looks down";
    const float before = Depth();
    Key(KeyCode::W, true);
    bool tilted = false;
    Vec3 heading{0, 0, 0};
    Run(0.5f, [&] {
        tilted = tilted || hero->curAngle > 5;
        heading = hero->rb->velocity();
        return false;
    });
    Key(KeyCode::W, false);
    EXPECT_GT(Depth(), before + 0.3f) << "he went down";
    EXPECT_LT(nb::Angle(heading, look), 12.0f) << "along the look direction";
    EXPECT_NEAR(glm::length(heading), hero->swimSpeed, 0.3f);
    EXPECT_TRUE(tilted) << "the body tilts toward the dive";
}

TEST_F(Swimming, swimming_back_up_the_ramp_returns_to_walking_on_the_ground) {
    WadeIn();
    ASSERT_EQ(hero->baseState, B::Swim);
    Key(KeyCode::S, true);
    Run(9.0f, [&] { return hero->baseState == B::Base && Position().z < 32.5f; });
    Key(KeyCode::S, false);
    Run(0.5f);
    EXPECT_EQ(hero->baseState, B::Base);
    EXPECT_EQ(hero->a->runtimeAnimatorController().get(), hero->animCtrl.baseC.get());
    EXPECT_TRUE(hero->rb->useGravity());
    EXPECT_FLOAT_EQ(hero->rb->drag(), hero->baseDrag);
    EXPECT_EQ(hero->distY, 0);
    EXPECT_TRUE(hero->Grounded());
    EXPECT_LT(Position().z, 32.75f);
}

// A climb or a ring leaves the body kinematic; water reaching him then must free it, or he
// is held fast in it. The water here is a volume laid over him where he is.
struct HeldCase {
    const char* name;
    std::function<void(Swimming&)> hold;
    friend void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }
};

class HeldInWater : public Swimming, public ::testing::WithParamInterface<HeldCase> {
  protected:
    void Flood(Vec3 centre) {
        nb::GameObject* water = engine->activeScene().CreateObject("WaterTrigger");
        water->SetLayer(2);
        water->transform().SetPosition(centre);
        auto* shape = water->AddComponent<nb::BoxCollider>();
        shape->SetIsTrigger(true);
        shape->SetSize({6, 6, 6});
    }
};

TEST_P(HeldInWater, water_reaching_a_held_hero_frees_him_to_swim) {
    GetParam().hold(*this);
    ASSERT_TRUE(Kinematic());
    Flood(Position() + Vec3(0, 1, 0));
    Run(0.3f);
    EXPECT_EQ(hero->baseState, B::Swim);
    EXPECT_FALSE(Kinematic());
    EXPECT_EQ(hero->climbState, HeroCtrl::ClimbState::None);
    EXPECT_FALSE(hero->curT);
    EXPECT_EQ(hero->a->runtimeAnimatorController().get(), hero->animCtrl.swim.get());
    const float y = Position().y;
    Run(1.0f);
    EXPECT_GT(std::fabs(Position().y - y), 0.2f) << "the water moves him";
}

INSTANTIATE_TEST_SUITE_P(
    Yard, HeldInWater,
    ::testing::Values(HeldCase{"hanging_from_a_ledge",
                               [](Swimming& run) {
                                   run.Place({-24, 0, 31.4f});
                                   run.Key(KeyCode::W, true);
                                   run.Tap(KeyCode::E);
                                   run.Run(0.3f);
                                   run.Key(KeyCode::W, false);
                                   run.Run(1.5f);
                                   ASSERT_EQ(run.hero->climbState, HeroCtrl::ClimbState::Edge);
                               }},
                      HeldCase{"stopped_by_a_ring",
                               [](Swimming& run) {
                                   nb::GameObject* ring = run.engine->activeScene().CreateObject("GoalRing");
                                   ring->SetLayer(2);
                                   ring->transform().SetPosition({0, 1, 21});
                                   auto* shape = ring->AddComponent<nb::BoxCollider>();
                                   shape->SetIsTrigger(true);
                                   shape->SetSize({2, 2, 0.5f});
                                   ring->AddComponent<ObjectiveRing>();
                                   run.Place({0, 0, 20});
                                   run.Key(KeyCode::W, true);
                                   run.Run(0.8f);
                                   run.Key(KeyCode::W, false);
                                   run.Run(0.2f);
                                   // The yard has no level flow to close the dialog: the game
                                   // goes on with the hero still held.
                                   GameConstants::currentGameState = GameConstants::GameState::GamePlay;
                               }}),
    [](const ::testing::TestParamInfo<HeldCase>& p) { return std::string(p.param.name); });

TEST_F(Swimming, a_water_volume_without_height_is_refused_with_one_log_line) {
    nb::GameObject* flat = engine->activeScene().CreateObject("WaterTrigger");
    flat->SetLayer(2);
    flat->transform().SetPosition({0, 0.5f, 21});
    auto* shape = flat->AddComponent<nb::BoxCollider>();
    shape->SetIsTrigger(true);
    shape->SetSize({4, 0.01f, 4});  // a sliver: a box of no height at all never reports an overlap
    nb::LogCapture log;
    Place({0, 0, 19});
    Key(KeyCode::W, true);
    Run(1.5f);
    Key(KeyCode::W, false);
    Run(0.3f);
    int lines = 0;
    for (const auto& l : log.Lines())
        if (l.text.find("WaterTrigger has no height") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(hero->baseState, B::Base);
    EXPECT_TRUE(hero->rb->useGravity());
    EXPECT_TRUE(hero->Grounded());
}

}  // namespace
}  // namespace climbtest
