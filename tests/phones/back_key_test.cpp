// The device's back key (SDL_SCANCODE_AC_BACK) and Escape, delivered as SDL key events, go
// back one step on every HUD screen through the control struct's back button.
#include <gtest/gtest.h>

#include "phone_fixture.h"

using namespace nb;
using GS = GameConstants::GameState;
using M = HUD::GP_Menus;

namespace {

struct Screen {
    const char* name;
    /// Brings the HUD to the screen.
    void (*open)(test::PhoneLevel&, HUD&);
    /// What one back press leads to.
    GS after;
    bool leaves;  // to the loading scene (home)
};

class BackKey : public test::PhoneLevel,
                public ::testing::WithParamInterface<std::tuple<Screen, SDL_Scancode>> {};

// Ways onto each screen, through the HUD's own operations and the game state it polls.
void InPlay(test::PhoneLevel&, HUD&) {}
void Paused(test::PhoneLevel&, HUD& hud) {
    hud.PauseLevel();
}
void Objective(test::PhoneLevel&, HUD& hud) {
    hud.LevelObjective();
}
void Completed(test::PhoneLevel&, HUD&) {
    ASSERT_TRUE(RequestLevelState(GS::LevelCompleted));
}
void Failed(test::PhoneLevel&, HUD&) {
    ASSERT_TRUE(RequestLevelState(GS::LevelFailed));
}

TEST_P(BackKey, goes_back_one_step) {
    const auto& [screen, key] = GetParam();
    screen.open(*this, *hud);
    run.Run(2.0f);  // past the end sequences' delay
    PressKey(key);
    run.Frame();
    if (screen.leaves) {
        EXPECT_TRUE(RunUntil([&] { return run.engine->activeScene().name() == "Loading"; }, 2));
        return;
    }
    EXPECT_EQ(GameConstants::currentGameState, screen.after);
    EXPECT_EQ(DialogShown(M::LevelPaused), screen.after == GS::LevelPaused);
    EXPECT_FALSE(DialogShown(M::LevelObjective));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BackKey,
    ::testing::Combine(::testing::Values(Screen{"in_play", InPlay, GS::LevelPaused, false},
                                         Screen{"paused", Paused, GS::GamePlay, false},
                                         Screen{"objective", Objective, GS::GamePlay, false},
                                         Screen{"completed", Completed, GS::LevelCompleted, true},
                                         Screen{"failed", Failed, GS::LevelFailed, true}),
                       ::testing::Values(SDL_SCANCODE_AC_BACK, SDL_SCANCODE_ESCAPE)),
    [](const ::testing::TestParamInfo<std::tuple<Screen, SDL_Scancode>>& p) {
        return std::string(std::get<0>(p.param).name) +
               (std::get<1>(p.param) == SDL_SCANCODE_AC_BACK ? "_device_back" : "_escape");
    });

// A held back key repeats on most devices; only the first press counts, so holding it does
// not flicker between paused and playing.
class HeldBackKey : public test::PhoneLevel {};

TEST_F(HeldBackKey, a_held_back_key_pauses_once) {
    for (int repeat = 0; repeat < 4; ++repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat > 0;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        test::Push(e);
        run.Frame();
    }
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelPaused);
    EXPECT_TRUE(DialogShown(M::LevelPaused));
}

}  // namespace
