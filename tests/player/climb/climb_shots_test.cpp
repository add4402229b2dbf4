// Pictures of the climb ground, rendered offscreen: hanging on a ledge, rounding a corner, on
// the climb wall, swimming, diving, a ragdoll at rest and feet on a steep bank. Each shot
// checks the hero is doing what the picture claims; with NB_SCREENSHOT_DIR set, the pictures
// are written there (docs/screenshots comes from this).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "../../platform/render/gl_fixture.h"
#include "platform/physics/physics_world.h"
#include "platform/render/bitmap.h"
#include "platform/render/graphics.h"
#include "yard_run.h"

namespace climbtest {
namespace {

using B = HeroCtrl::BaseState;
using S = HeroCtrl::ClimbState;

class ClimbShots : public YardRun {
  public:
    nb::Renderer* renderer = nullptr;

    void SetUp() override {
        nb::test::PinSoftwareGlDriver();
        YardRun::SetUp();
        renderer = nb::CreateHeadlessGraphics(*engine, 640, 360, {.drawOnlyCaptures = true});
        if (!renderer) GTEST_SKIP() << "no offscreen GL context";
    }

    /// Draws one more frame and keeps it (when asked to) under `name`; checks it is a real
    /// picture: not one flat colour.
    void Shoot(const std::string& name) {
        auto image = nb::test::CaptureFrame(*renderer, name, [&] { Frame(); });
        ASSERT_TRUE(image);
        const nb::Color top = image->Average(0, 300, 640, 60), bottom = image->Average(0, 0, 640, 60);
        const nb::Color middle = image->Average(220, 120, 200, 120);
        EXPECT_GT(glm::length(Vec3(top) - Vec3(bottom)) + glm::length(Vec3(middle) - Vec3(top)), 0.1f)
            << name;
    }
    void Hang(Vec3 start, float yaw = 0) {
        Place(start, yaw);
        Key(KeyCode::W, true);
        Tap(KeyCode::E);
        Run(0.3f);
        Key(KeyCode::W, false);
        Run(1.5f);
    }
    void WadeIn() {
        Place({18, 2.95f, 31.7f});
        Key(KeyCode::W, true);
        Run(4.0f);
        Key(KeyCode::W, false);
        Run(2.0f);
    }
};

TEST_F(ClimbShots, hero_hanging_on_a_ledge) {
    Hang({-24, 0, 31.4f});
    ASSERT_EQ(hero->climbState, S::Edge);
    Shoot("hero_hanging_on_a_ledge");
}

TEST_F(ClimbShots, hero_rounding_a_corner) {
    Hang({-21.8f, 0, 31.4f});
    Key(KeyCode::D, true);
    Run(3.0f, [&] { return hero->climbState == S::Corner; });
    Key(KeyCode::D, false);
    ASSERT_EQ(hero->climbState, S::Corner);
    Run(0.35f);
    Shoot("hero_rounding_a_corner");
}

TEST_F(ClimbShots, hero_on_the_climb_wall) {
    Place({-1.5f, 0, 31.4f});
    Key(KeyCode::W, true);
    Tap(KeyCode::E);
    Run(2.6f);
    ASSERT_EQ(hero->climbState, S::Wall);
    Shoot("hero_on_the_climb_wall");
    Key(KeyCode::W, false);
}

TEST_F(ClimbShots, hero_swimming) {
    WadeIn();
    Run(1.0f);
    ASSERT_EQ(hero->baseState, B::Swim);
    EXPECT_TRUE(hero->a->GetCurrentAnimatorStateInfo(0).IsName("Tread"))
        << hero->a->GetCurrentAnimatorStateInfo(0).fullName();
    EXPECT_NEAR(hero->distY - Position().y, hero->offsetToSurf, 0.2f);
    Shoot("hero_swimming");
}

TEST_F(ClimbShots, hero_diving) {
    WadeIn();
    Key(KeyCode::S, true);
    for (int i = 0; i < 20 && hero->cam->forward().y > -0.6f; ++i) DragPad({0, -30}, 4);
    Key(KeyCode::S, false);
    Run(0.8f);
    Key(KeyCode::W, true);
    Run(0.45f);
    ASSERT_EQ(hero->baseState, B::Swim);
    ASSERT_GT(hero->distY - Position().y, hero->offsetToSurf + 0.2f);
    Shoot("hero_diving");
    Key(KeyCode::W, false);
}

TEST_F(ClimbShots, hero_ragdoll_at_rest) {
    Place({7, 30.02f, 35.4f});
    Key(KeyCode::W, true);
    Run(0.6f);
    Key(KeyCode::W, false);
    // He gets up the moment the hip lies still, so the picture is taken as it settles.
    Run(10.0f, [&] {
        if (hero->baseState != B::PhysX) return false;
        const auto* hip = hero->rootBone->gameObject().GetComponent<nb::Rigidbody>();
        return hip->speed() < 0.6f && Position().y < 0.4f;
    });
    ASSERT_EQ(hero->baseState, B::PhysX);
    Shoot("hero_ragdoll_at_rest");
}

TEST_F(ClimbShots, hero_feet_on_a_slope) {
    nb::RaycastHit bank;
    ASSERT_TRUE(
        nb::PhysicsWorld::Of(engine->activeScene()).Raycast({24.9f, 3, 20}, nb::Vec::down, bank, 3.0f));
    Place(bank.point + Vec3(0, 0.02f, 0));
    DragPad({-12, 0}, 10);  // orbit round to see him side-on
    Run(1.5f);
    ASSERT_GT(hero->a->GetLayerWeight(1), 0.9f);
    Shoot("hero_feet_on_a_slope");
}

}  // namespace
}  // namespace climbtest
