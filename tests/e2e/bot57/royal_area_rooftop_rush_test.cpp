// A bot that runs straight for the ring of level 5 or 7 from the start point, only through the
// control struct, does not win: level 7 shows the objective again or fails by the early-entry
// rule, level 5 shows the objective again. (Each level's playthrough to its win, with its
// pictures, is the story flow's: tests/e2e/story.)
#include <algorithm>
#include <cstdio>

#include "e2e/bot/bot_fixture.h"
#include "level/hud.h"
#include "platform/ui/text.h"
#include "player/hero_ctrl.h"

namespace {

/// What one rush left behind for the checks.
struct Rushed {
    BotRun::Result result = BotRun::Result::Running;
    std::string verdict;
    int unlocked = 0;
    bool died = false;
    /// The objective dialogs shown.
    int objectives = 0;
};

Rushed Rush(int level) {
    Rushed out;
    const nb::test::TempDir dir;
    const auto prefs = dir / "prefs.db";
    GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    GameConstants::unlockedLevel = 0;
    nb::AppOptions o;
    o.headless = true;
    o.level = level;
    o.bot = true;
    {
        auto engine = nb::CreateEngine(o, GameHooksForNightblade(), prefs);
        if (DirectStartScene(o, *nb::AppContext::Of(*engine)) != "GamePlay" ||
            !engine->LoadSceneNow("GamePlay"))
            return out;
        BotRun& run = engine->services().Emplace<BotRun>(*engine, LevelBot::Mode::RushRing, 240);
        HeroCtrl* hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
        // A rush is about what the ring says when entered early: the hero is made hardy enough
        // to get there through the guards in his way, who would cut an ordinary hero down.
        hero->currentHealth = 5000;
        HUD* hud = engine->FindWithTag("HUD")->GetComponent<HUD>();
        bool objectiveOpen = false;
        // It has seen what it came for once the objective opens a second time.
        while (!engine->QuitRequested() && out.objectives < 2) {
            engine->Frame(1.0f / 60.0f);
            const bool open = GameConstants::currentGameState == GameConstants::GameState::LevelObjective;
            if (open && !objectiveOpen && hud->objectiveTxt.Get()) ++out.objectives;
            objectiveOpen = open;
        }
        out.result = run.result();
        out.verdict = run.Verdict();
        out.died = hero->isDied;
        out.unlocked = GameConstants::unlockedLevel;
    }
    nb::test::ResetGameConstants();
    std::printf("%s\n", out.verdict.c_str());
    return out;
}

class Playthrough57 : public ::testing::TestWithParam<int> {};

TEST_P(Playthrough57, running_straight_into_the_ring_does_not_win) {
    NB_SKIP_LONG_UNDER_SANITIZERS();
    const int level = GetParam();
    const Rushed p = Rush(level);
    EXPECT_NE(p.result, BotRun::Result::Completed) << p.verdict;
    EXPECT_EQ(p.unlocked, 0);
    EXPECT_FALSE(p.died) << "the ring decided, not a guard";
    if (level == 5) {
        EXPECT_EQ(p.objectives, 2) << "the ring shows the objective again: " << p.verdict;
    } else {
        // Early entry: the objective again while the living guards can still take the hits
        // needed, the level lost once they cannot.
        EXPECT_TRUE(p.objectives == 2 || p.result == BotRun::Result::Failed) << p.verdict;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Playthrough57, ::testing::Values(5, 7));

}  // namespace
