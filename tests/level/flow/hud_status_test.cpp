// The HUD's status widgets on the real hero in the game-play scene: buttons that follow the
// drawn weapon, counters that follow his arrows and stars, the health bar, the health pack,
// the one warning per level, the climb button and the map-view button.
#include "level/flow/gameplay_fixture.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

using namespace nb;
using namespace nb::test;

namespace {

class HudStatus : public GamePlayTest {
  protected:
    bool Shown(std::string_view path) {
        GameObject* w = Widget(path);
        return w && w->activeSelf();
    }
    std::string Label(std::string_view path) { return Widget(path)->GetComponent<Text>()->text; }
    Slider& HealthBar() { return *Widget("ControlsLayer/PlayerProfile/HealthBar")->GetComponent<Slider>(); }
};

TEST_F(HudStatus, level_start_sizes_the_health_bar_and_shows_the_boxes_for_the_supplies) {
    Start(0);
    Frame();
    ASSERT_TRUE(hud->playerHealthBar);
    EXPECT_EQ(hud->playerHealthBar.Get(), &HealthBar()) << "the slider on child 1 of the profile";
    EXPECT_EQ(HealthBar().maxValue, static_cast<float>(hero->currentHealth));
    EXPECT_EQ(HealthBar().value, HealthBar().maxValue);
    EXPECT_TRUE(Shown("ControlsLayer/StarCounterBox"));
    EXPECT_FALSE(Shown("ControlsLayer/ArrowCounterBox")) << "arrows show with the bow";
    EXPECT_EQ(Label("ControlsLayer/StarCounterBox/StarCounterText"), "5");
    EXPECT_FALSE(Shown("ControlsLayer/ClimbButton"));
    EXPECT_FALSE(Shown("ControlsLayer/HealthPackButton"));
    EXPECT_FALSE(Shown("ControlsLayer/WeaponSwitchButton"));
}

TEST_F(HudStatus, buttons_and_counters_follow_the_weapon_and_the_supplies) {
    Start(2);
    WithoutCutScenes();
    Run(0.5f);
    // A star thrown with the throw button: one fewer on the counter.
    Tap("ControlsLayer/ThrowButton");
    ASSERT_TRUE(RunUntil([&] { return hero->maxSurrikenContains == 4; }, 2));
    Frame();
    EXPECT_EQ(Label("ControlsLayer/StarCounterBox/StarCounterText"), "4");

    // Sword: no throw button, no star box; the punch and kick buttons show sword moves.
    Run(1);
    Tap("ControlsLayer/SelectWeaponButton");
    ASSERT_TRUE(RunUntil(
        [&] {
            return hero->weaponState == HeroCtrl::WeaponState::Sword &&
                   Shown("ControlsLayer/SelectWeaponButton");
        },
        3));
    EXPECT_FALSE(Shown("ControlsLayer/ThrowButton"));
    EXPECT_FALSE(Shown("ControlsLayer/StarCounterBox"));
    EXPECT_EQ(hud->punchBtn->image()->sprite, hud->movesSprites[0]);
    EXPECT_EQ(hud->selectWeaponBtn->image()->sprite, hud->weaponSprites[1]);

    // An arrow pickup (the hero's trigger rules add ten) shows on the counter at the next refresh.
    hero->maxArrowContains += 10;
    Frame();
    EXPECT_EQ(Label("ControlsLayer/ArrowCounterBox/ArrowCounterText"), "15");
}

TEST_F(HudStatus, health_bar_follows_hits_and_the_health_pack_restores_full_health) {
    Start(0);
    WithoutCutScenes();
    Frame();
    // What a guard's blow leaves him with (the damage rules set it).
    hero->currentHealth = 65;
    Frame();
    EXPECT_EQ(HealthBar().value, 65);
    hud->showHealPackButton();
    EXPECT_TRUE(Shown("ControlsLayer/HealthPackButton"));
    Widget("ControlsLayer/HealthPackButton")->transform().SetLocalScale(Vec3(1.3f));
    Run(3.1f);
    EXPECT_EQ(Widget("ControlsLayer/HealthPackButton")->transform().localScale(), Vec3(1))
        << "calmed after 3 s";
    Tap("ControlsLayer/HealthPackButton");
    EXPECT_FALSE(Shown("ControlsLayer/HealthPackButton"));
    EXPECT_EQ(hero->currentHealth, hero->totalHealth);
    EXPECT_EQ(HealthBar().value, static_cast<float>(hero->totalHealth));
}

TEST_F(HudStatus, only_the_first_warning_of_a_level_is_typed_into_the_message_layer) {
    Start(0);
    Frame();
    const std::string first = "Warning! They have shield, You can't kill him with arrows.";
    hud->showWarnningForUser(first);
    hud->showWarnningForUser("Warning! They have shield, You can't kill him with surriken.");
    GameObject& layer = hud->transform().GetChild(2)->gameObject();
    EXPECT_TRUE(layer.activeSelf());
    EXPECT_FALSE(hud->transform().GetChild(2)->GetChild(1)->gameObject().activeSelf())
        << "no skip button on a warning";
    Run(1.05f + 0.1f * 7);
    EXPECT_EQ(hud->cutSceneTxt->text, first.substr(0, 8)) << "typed a letter every 0.1 s after 1 s";
    Run(0.1f * static_cast<float>(first.size()));
    EXPECT_EQ(hud->cutSceneTxt->text, first) << "the second warning never types";
    Run(1.4f);
    EXPECT_FALSE(layer.activeSelf());
    EXPECT_EQ(hud->cutSceneTxt->text, "");
}

TEST_F(HudStatus, map_view_button_flips_state_and_picture_and_the_climb_button_follows_the_spot) {
    Start(0);
    Frame();
    Image& picture = *Widget("ControlsLayer/MapViewButton")->GetComponent<Image>();
    Tap("ControlsLayer/MapViewButton");
    EXPECT_FALSE(hud->isMapCamVisible);
    EXPECT_EQ(picture.sprite, hud->mapCamBtnSprites[1]);
    Tap("ControlsLayer/MapViewButton");
    EXPECT_TRUE(hud->isMapCamVisible);
    EXPECT_EQ(picture.sprite, hud->mapCamBtnSprites[0]);

    // The hero's trigger rules raise the flag inside a "Climb" volume.
    hud->isClimbBtnVisible = true;
    Frame();
    EXPECT_TRUE(Shown("ControlsLayer/ClimbButton"));
    hud->isClimbBtnVisible = false;
    Frame();
    EXPECT_FALSE(Shown("ControlsLayer/ClimbButton"));
}

}  // namespace
