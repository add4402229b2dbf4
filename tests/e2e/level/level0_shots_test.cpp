// Level 0, the castle gate, started as `nightblade --level 0` and played with desktop keys
// (which drive the same touch controls a finger would), rendered offscreen. Each shot checks
// that the picture shows what it claims; with NB_SCREENSHOT_DIR set they are written there
// (docs/screenshots comes from this).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "ads/ads_manager.h"
#include "core/game_constants.h"
#include "core/game_constants_reset.h"
#include "core/level_end.h"
#include "game_setup.h"
#include "level/hud.h"
#include "platform/input/input.h"
#include "platform/kits/ads/house_ad_card.h"
#include "platform/prefs/temp_dir.h"
#include "platform/render/bitmap.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "platform/ui/button.h"
#include "player/hero_ctrl.h"

using namespace nb;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kW = 640, kH = 360;

class Level0Shots : public ::testing::Test {
  protected:
    nb::test::TempDir dir;
    std::filesystem::path prefs = dir / "prefs.db";
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
    HeroCtrl* hero = nullptr;
    HUD* hud = nullptr;

    void SetUp() override {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::unlockedLevel = 0;
        AppOptions o;
        o.headless = true;
        o.level = 0;
        engine = CreateEngine(o, GameHooksForNightblade(), prefs);
        ASSERT_EQ(DirectStartScene(o, *AppContext::Of(*engine)), "GamePlay");
        ASSERT_TRUE(engine->LoadSceneNow("GamePlay"));
        hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
        hud = engine->FindWithTag("HUD")->GetComponent<HUD>();
        // Shots of play: the cut scenes are over (they have shots of their own).
        engine->Find("CutSceneController")->SetActive(false);
        Run(0.5f);
    }
    void TearDown() override {
        engine.reset();
        nb::test::ResetGameConstants();
    }

    void Key(KeyCode k, bool down) { Input::Of(*engine).Feed(InputEvent::Key(k, down)); }
    void Press(KeyCode k) {
        Key(k, true);
        engine->Frame(kDt);
        Key(k, false);
        engine->Frame(kDt);
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) engine->Frame(kDt);
    }
    /// Runs forward (W held) until the hero has passed `z`, at most `seconds`.
    void RunForwardTo(float z, float seconds) {
        Key(KeyCode::W, true);
        for (int i = 0; i < static_cast<int>(seconds / kDt) && hero->transform().position().z < z; ++i)
            engine->Frame(kDt);
        Key(KeyCode::W, false);
    }
    /// The player closes the interstitial a pause or a level's end puts over the dialog.
    void CloseAdCards() {
        AdsManager* ads = AdsManager::Instance();
        ASSERT_NE(ads, nullptr);
        if (HouseAdCard* card = ads->networkA()->shownCard()) card->closeButton()->Click();
        for (HouseAdCard* card : ads->networkB()->shownCards()) card->closeButton()->Click();
    }
    /// Draws one more frame and keeps it (when asked to) under `name`. Returns the picture.
    /// The walk there runs without drawing; the renderer starts for the shot.
    std::optional<Bitmap> Shoot(const std::string& name) {
        if (!renderer) {
            test::PinSoftwareGlDriver();
            renderer = CreateHeadlessGraphics(*engine, kW, kH, {.drawOnlyCaptures = true});
        }
        if (!renderer) return std::nullopt;
        engine->Frame(kDt);  // shadows and the mini-map's texture get their first pass
        auto image = nb::test::CaptureFrame(*renderer, name, [&] { engine->Frame(kDt); });
        if (!image) ADD_FAILURE() << "no picture for " << name;
        return image;
    }
    static float Brightness(const Color& c) { return (c.r + c.g + c.b) / 3; }
    /// The average colour of a rectangle given in 1280 x 720 pixels (from the bottom left).
    static Color Area(const Bitmap& shot, int x, int y, int w, int h) {
        const auto s = [](int v) { return v * kW / 1280; };
        return shot.Average(s(x), s(y), std::max(1, s(w)), std::max(1, s(h)));
    }
};

}  // namespace

TEST_F(Level0Shots, the_gate_from_the_road) {
    RunForwardTo(-27, 3);
    const auto shot = Shoot("level0_gate");
    if (!shot) GTEST_SKIP() << "no offscreen GL context";
    // Sky at the top, the grey wall across the middle, the green field and the road below.
    const Color sky = Area(*shot, 500, 690, 280, 20);
    const Color wall = Area(*shot, 150, 420, 200, 60);
    const Color field = Area(*shot, 0, 395, 50, 20);
    EXPECT_GT(sky.b, sky.r) << "blue sky";
    EXPECT_GT(glm::length(Vec3(wall) - Vec3(sky)), 0.1f) << "a wall stands against the sky";
    EXPECT_GT(field.g, field.r) << "grass before the wall";
}

TEST_F(Level0Shots, the_courtyard_arena_through_the_gate) {
    RunForwardTo(7, 12);
    EXPECT_GT(hero->transform().position().z, 5) << "through the outer gate into the arena";
    EXPECT_LT(std::abs(hero->transform().position().x), 1.5f);
    Run(0.4f);
    const auto shot = Shoot("level0_courtyard");
    if (!shot) GTEST_SKIP() << "no offscreen GL context";
    const Color ground = Area(*shot, 400, 120, 480, 60);
    EXPECT_GT(ground.r, ground.b) << "sand and cobbles underfoot, not grass";
}

TEST_F(Level0Shots, pause_dialog) {
    RunForwardTo(-28, 2);
    Press(KeyCode::Escape);
    Run(2.2f);  // the dialog has slid in
    CloseAdCards();
    ASSERT_EQ(GameConstants::currentGameState, GameConstants::GameState::LevelPaused);
    const auto shot = Shoot("level0_pause");
    if (!shot) GTEST_SKIP() << "no offscreen GL context";
    EXPECT_LT(Brightness(Area(*shot, 20, 20, 100, 100)), 0.45f) << "the level dimmed behind the dialog";
}

TEST_F(Level0Shots, completion_and_failure_dialogs) {
    for (const bool completed : {true, false}) {
        SCOPED_TRACE(completed ? "completed" : "failed");
        if (!completed) {
            TearDown();
            renderer = nullptr;
            SetUp();
        }
        RunForwardTo(-28, 2);
        ASSERT_TRUE(RequestLevelState(completed ? GameConstants::GameState::LevelCompleted
                                                : GameConstants::GameState::LevelFailed));
        Run(4.4f);  // the end dialog shows after 2 s and slides in for 2 s
        CloseAdCards();
        const auto shot = Shoot(completed ? "level0_completed" : "level0_failed");
        if (!shot) GTEST_SKIP() << "no offscreen GL context";
        const Color panel = Area(*shot, 540, 340, 200, 40);
        EXPECT_LT(Brightness(panel), 0.45f) << "the dialog's panel in the middle";
    }
}

TEST_F(Level0Shots, hud_with_the_sword_drawn) {
    RunForwardTo(-26, 2);
    Press(KeyCode::C);
    Run(1.5f);
    ASSERT_EQ(hero->weaponState, HeroCtrl::WeaponState::Sword);
    EXPECT_FALSE(hud->throwBtn->gameObject().activeSelf()) << "no stars with the sword in hand";
    if (!Shoot("level0_sword_drawn")) GTEST_SKIP() << "no offscreen GL context";
}
