// The fights as a player sees them, rendered offscreen: mid sword combo with its trail, the
// bow drawn, the arrow's ride-along view and a star in flight. Each shot checks the hero is
// doing what the picture claims; with NB_SCREENSHOT_DIR set the pictures are kept there
// (docs/screenshots comes from this).
#include <unistd.h>

#include <cstdlib>

#include "platform/render/bitmap.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "platform/render/trail_renderer.h"
#include "yard.h"

namespace combat {
namespace {

class FightShots : public Yard {
  protected:
    nb::Renderer* renderer = nullptr;

    void SetUp() override {
        nb::test::PinSoftwareGlDriver();
        Yard::SetUp();
        renderer = nb::CreateHeadlessGraphics(*engine, 640, 360, {.drawOnlyCaptures = true});
        if (!renderer) GTEST_SKIP() << "no offscreen GL context";
    }
    void Shoot(const std::string& name) {
        auto image = nb::test::CaptureFrame(*renderer, name, [&] { engine->Frame(kDt); });
        ASSERT_TRUE(image);
        const nb::Color top = image->Average(0, 330, 640, 20), bottom = image->Average(0, 0, 640, 20);
        EXPECT_GT(glm::length(nb::Vec3(top) - nb::Vec3(bottom)), 0.05f) << name;
    }
};

TEST_F(FightShots, mid_sword_combo_with_the_trail) {
    // Face the sparring dummy and swing the camera round to see the blade from the side.
    hero->transform().SetPositionAndRotation({-21.6f, 0, 1.4f}, nb::Euler(0, 40, 0));
    Drive({Tap(0, "SelectWeapon"), {.from = 0.1f, .to = 0.5f, .look = {-1.4f, 0.25f}}}, 0.8f);
    ASSERT_EQ(hero->weaponState, HeroCtrl::WeaponState::Sword);
    Drive({Hold(0, 3, "Punch")}, 0.0f);
    bool inSecond = false;
    for (int i = 0; i < 120 && !inSecond; ++i) {
        Run(kDt);
        inSecond = hero->st.IsName("SwordCombo_L.slash2") && hero->st.normalizedTime > 0.3f;
    }
    ASSERT_TRUE(inSecond);
    auto* trail = hero->weapons.sword_Hand->GetComponentInChildren<nb::TrailRenderer>(true);
    EXPECT_GT(trail->points().size(), 3u);
    Shoot("sword_combo_trail");
}

TEST_F(FightShots, the_bow_drawn) {
    Drive({Tap(0, "SelectWeapon"),
           Tap(0.6f, "SelectWeapon"),
           {.from = 0.1f, .to = 0.4f, .look = {-1.1f, 0.2f}}},
          2.0f);
    ASSERT_EQ(hero->weaponState, HeroCtrl::WeaponState::Bow);
    Drive({Tap(0, "Punch")}, 0.75f);
    ASSERT_TRUE(hero->st.IsTag("Shoot"));
    Shoot("bow_drawn");
}

TEST_F(FightShots, the_arrow_ride_along_view) {
    Drive({Tap(0, "SelectWeapon"), Tap(0.6f, "SelectWeapon")}, 2.0f);
    Drive({Tap(0, "Punch")}, 1.05f);
    Run(1.2f);  // in slow motion, a little way down the range
    ASSERT_FLOAT_EQ(TimeScale(), 0.1f);
    Shoot("arrow_ride_along");
}

TEST_F(FightShots, a_star_in_flight) {
    Drive({Tap(0, "Throw"), {.from = 0, .to = 0.25f, .look = {-1.2f, -0.9f}}}, 0.48f);
    ASSERT_EQ(hero->maxSurrikenContains, 4);
    Shoot("star_in_flight");
}

}  // namespace
}  // namespace combat
