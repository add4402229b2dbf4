// The app's life on a phone, through SDL's own event queue: leaving the screen mid-level
// pauses the level, saves and mutes; coming back shows the pause dialog with sound as it
// was; a background arriving while the level ends (and saves) keeps that ending; low memory
// and termination are survived or end the run cleanly.
#include <gtest/gtest.h>

#include "phone_fixture.h"
#include "platform/physics/rigidbody.h"
#include "player/hero_ctrl.h"

using namespace nb;
using GS = GameConstants::GameState;
using M = HUD::GP_Menus;

namespace {

class Lifecycle : public test::PhoneLevel {};

TEST_F(Lifecycle, background_mid_level_pauses_saves_and_mutes_and_foreground_returns_to_the_pause_dialog) {
    HeroCtrl* hero = run.engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
    ASSERT_FALSE(Muted());
    ASSERT_EQ(StoredUnlock(), -1);

    // A phone sends both halves; only the first one counts.
    test::PushType(SDL_APP_WILLENTERBACKGROUND);
    test::PushType(SDL_APP_DIDENTERBACKGROUND);
    run.Frame();
    EXPECT_TRUE(Life().inBackground());
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelPaused);
    EXPECT_TRUE(DialogShown(M::LevelPaused));
    EXPECT_FALSE(ControlsShown());
    EXPECT_TRUE(Muted());
    EXPECT_EQ(Life().backgroundSaves(), 1);
    EXPECT_EQ(StoredUnlock(), 0) << "progress is on disk before the system may kill the app";

    // Frozen while away: the hero does not fall or drift.
    const Vec3 at = hero->transform().position();
    run.Run(1.0f);
    EXPECT_LT(glm::length(hero->transform().position() - at), 0.01f);

    test::PushType(SDL_APP_WILLENTERFOREGROUND);
    test::PushType(SDL_APP_DIDENTERFOREGROUND);
    run.Frame();
    EXPECT_FALSE(Life().inBackground());
    EXPECT_FALSE(Muted());
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelPaused) << "the player resumes, not the system";
    EXPECT_TRUE(DialogShown(M::LevelPaused));

    PressKey(SDL_SCANCODE_AC_BACK);
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    EXPECT_TRUE(ControlsShown());
}

// The level ends (and saves the unlock) around the moment the app leaves the screen: before
// the HUD has seen the end state, during the slow-motion delay, and with the dialog up.
struct When {
    const char* name;
    float afterCompletion;  // seconds of play between the end state and the background
};

class LifecycleAtLevelEnd : public test::PhoneLevel, public ::testing::WithParamInterface<When> {};

TEST_P(LifecycleAtLevelEnd, background_keeps_the_completion_and_its_save) {
    GameConstants::unlockedLevel = 0;
    ASSERT_TRUE(RequestLevelState(GS::LevelCompleted));
    if (GetParam().afterCompletion >= 0) run.Run(GetParam().afterCompletion);
    test::PushType(SDL_APP_WILLENTERBACKGROUND);
    run.Run(0.5f);
    EXPECT_TRUE(Muted());
    test::PushType(SDL_APP_DIDENTERFOREGROUND);
    run.Frame();
    EXPECT_FALSE(Muted());
    ASSERT_TRUE(RunUntil([&] { return DialogShown(M::LevelCompleted); }, 3));
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelCompleted);
    EXPECT_FALSE(DialogShown(M::LevelPaused));
    EXPECT_EQ(StoredUnlock(), 1);
}

INSTANTIATE_TEST_SUITE_P(Moments, LifecycleAtLevelEnd,
                         ::testing::Values(When{"before_the_hud_polls", -1}, When{"in_the_end_delay", 0.3f},
                                           When{"with_the_dialog_up", 2.0f}),
                         [](const ::testing::TestParamInfo<When>& p) { return std::string(p.param.name); });

TEST_F(Lifecycle, the_players_own_mute_and_minimise_with_background_come_back_as_they_were) {
    AudioDevice& device = AudioSystem::Of(*run.engine).device();
    device.SetMute(true);  // "audio.mute" in the settings
    test::PushType(SDL_APP_WILLENTERBACKGROUND);
    run.Frame();
    test::PushType(SDL_APP_DIDENTERFOREGROUND);
    run.Frame();
    EXPECT_TRUE(device.mute()) << "coming back must not unmute a game the player muted";

    device.SetMute(false);
    SDL_Event minimised{};
    minimised.type = SDL_WINDOWEVENT;
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    test::Push(minimised);
    test::PushType(SDL_APP_WILLENTERBACKGROUND);
    run.Frame();
    EXPECT_TRUE(device.mute());
    EXPECT_EQ(Life().backgroundSaves(), 2) << "one save per time away, not per event";
    test::PushType(SDL_APP_DIDENTERFOREGROUND);
    run.Frame();
    EXPECT_FALSE(device.mute());
}

TEST_F(Lifecycle, low_memory_keeps_the_level_going_and_terminating_saves_and_quits) {
    test::PushType(SDL_APP_LOWMEMORY);
    run.Run(0.5f);
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    EXPECT_FALSE(Life().inBackground());
    EXPECT_FALSE(run.engine->QuitRequested());
    EXPECT_FALSE(Muted());
    // Assets dropped from the cache load again on demand: the level still restarts.
    ASSERT_TRUE(run.engine->LoadSceneNow("GamePlay"));
    hud = run.engine->FindWithTag("HUD")->GetComponent<HUD>();
    run.Run(0.2f);

    test::PushType(SDL_APP_TERMINATING);
    run.Frame();
    EXPECT_TRUE(run.engine->QuitRequested());
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelPaused);
    EXPECT_EQ(StoredUnlock(), 0);
}

}  // namespace
