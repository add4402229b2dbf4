// The bot plays levels 5 and 7 from their start points through the control struct: it must win
// each (the unlocked level raised), the intro's captions and the objective shown in that order
// on the way. Each level is played once per program and its checks share the run; on the way
// four pictures are taken from the hero's camera (the start, a fight, a view or the climb, the
// ring), kept in NB_SCREENSHOT_DIR when it is set (docs/levels/shots). A bot that runs
// straight for the ring does not win: level 7 shows the objective again or fails by the
// early-entry rule, level 5 shows the objective again.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "e2e/bot/bot_fixture.h"
#include "level/cut_scene_controller.h"
#include "level/hud.h"
#include "level57_world.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "platform/ui/text.h"
#include "player/hero_ctrl.h"

namespace {

/// What one bot run left behind for the checks.
struct Played {
    BotRun::Result result = BotRun::Result::Running;
    std::string verdict;
    int unlocked = 0;
    int kills = 0;
    int arrowHits = 0;
    int climbs = 0;
    int shots = 0;
    int strikes = 0;
    bool died = false;
    /// Intro captions ("caption N") and objective dialogs ("objective: text"), as shown.
    std::vector<std::string> shown;
    /// Pictures taken, by name.
    std::vector<std::string> pictures;
    float seconds = 0;
};

/// Plays `level` in `mode` once for the whole program: the checks of one level share it.
const Played& Play(int level, LevelBot::Mode mode) {
    static std::map<std::pair<int, LevelBot::Mode>, Played> runs;
    const auto key = std::pair{level, mode};
    if (auto it = runs.find(key); it != runs.end()) return it->second;
    Played& out = runs[key];

    const auto prefs =
        std::filesystem::temp_directory_path() / ("nb-bot57-" + std::to_string(::getpid()) + ".db");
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
        BotRun& run =
            engine->services().Emplace<BotRun>(*engine, mode, mode == LevelBot::Mode::Complete ? 300 : 240);
        HeroCtrl* hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
        // A rush is about what the ring says when entered early: the hero is made hardy enough
        // to get there through the guards in his way, who would cut an ordinary hero down.
        const bool rush = mode == LevelBot::Mode::RushRing;
        if (rush) hero->currentHealth = 5000;
        HUD* hud = engine->FindWithTag("HUD")->GetComponent<HUD>();
        CutSceneController* intro = engine->Find("CutSceneController")->GetComponent<CutSceneController>();
        const auto& captions = CutSceneController::cutSceneTexts[static_cast<std::size_t>(level)];

        nb::Renderer* renderer = nullptr;
        if (mode == LevelBot::Mode::Complete) {
            nb::test::PinSoftwareGlDriver();
            renderer = nb::CreateHeadlessGraphics(*engine, 640, 360, {.drawOnlyCaptures = true});
        }
        const std::string prefix = "level" + std::to_string(level) + "_";
        const auto picture = [&](const char* name) {
            if (!renderer || std::find(out.pictures.begin(), out.pictures.end(), name) != out.pictures.end())
                return;
            out.pictures.push_back(name);
            nb::test::CaptureFrame(*renderer, prefix + name, [&] { engine->Frame(1.0f / 60.0f); });
        };
        const nb::Vec3 start = hero->transform().position();
        bool objectiveOpen = false;
        while (!engine->QuitRequested()) {
            engine->Frame(1.0f / 60.0f);
            const std::string& caption = intro->cutSceneTxt.Get() ? intro->cutSceneTxt->text : std::string();
            for (std::size_t c = 0; c < captions.size(); ++c) {
                const std::string seen = "caption " + std::to_string(c);
                if (!captions[c].empty() && caption == captions[c] &&
                    (out.shown.empty() || out.shown.back() != seen))
                    out.shown.push_back(seen);
            }
            const bool open = GameConstants::currentGameState == GameConstants::GameState::LevelObjective;
            if (open && !objectiveOpen && hud->objectiveTxt.Get())
                out.shown.push_back("objective: " + hud->objectiveTxt->text);
            objectiveOpen = open;
            // A rush has seen what it came for once the objective opens a second time.
            if (rush && std::count_if(out.shown.begin(), out.shown.end(),
                                      [](const std::string& s) { return s.rfind("objective", 0) == 0; }) >= 2)
                break;
            if (!renderer) continue;
            const nb::Vec3 at = hero->transform().position();
            if (run.seconds() > 1.5f) picture("start");
            if (nb::GameObject* foe = run.bot() ? run.bot()->foe() : nullptr) {
                const nb::Vec3 to = foe->transform().position() - at;
                const float ahead = glm::dot(glm::normalize(nb::Vec3(to.x, 0, to.z) + nb::Vec3(0, 0, 1e-4f)),
                                             hero->transform().forward());
                // Level 7's fight is the one on the roofs.
                const bool roofs = level != 7 || at.y > 6;
                // Level 5's fight is close enough to see the guard.
                const bool near =
                    level == 5 ? glm::length(to) < 9.0f : glm::length(to) < 14.0f || hero->isArrowReleased;
                if (near && ahead > 0.9f && roofs) picture("fight");
            }
            // Level 7's view is the climb up the watch house; level 5's the canal from a bridge.
            if (level == 7 && hero->baseState == HeroCtrl::BaseState::Climb && at.y > start.y + 4.0f)
                picture("view");
            if (level == 5 && std::abs(at.z + 4) < 1.5f) picture("view");
            for (nb::GameObject* r : level57::Group(*engine, "Rings")) {
                const nb::Vec3 d = at - r->transform().position();
                // Far enough that the hero does not stand in front of what the ring holds.
                if (r->activeInHierarchy() && std::hypot(d.x, d.z) < 6.0f && std::abs(d.y) < 1.5f)
                    picture("ring");
            }
        }
        out.result = run.result();
        out.verdict = run.Verdict();
        out.seconds = run.seconds();
        if (LevelBot* bot = run.bot()) {
            out.climbs = bot->climbs();
            out.shots = bot->shots();
            out.strikes = bot->strikes();
        }
        out.died = hero->isDied;
        out.unlocked = GameConstants::unlockedLevel;
        out.kills = GameConstants::EnemyDiedCounter;
        out.arrowHits = GameConstants::EnemyDiedByArrowCounter;
    }
    GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    GameConstants::currentScene = GameConstants::MAIN_SCREEN;
    GameConstants::isGamePlayVisited = false;
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s);
    std::printf("%s\n", out.verdict.c_str());
    return out;
}

class Playthrough57 : public ::testing::TestWithParam<int> {};

TEST_P(Playthrough57, the_bot_wins_the_level_after_its_intro_and_objective) {
    NB_SKIP_LONG_UNDER_SANITIZERS();
    const int level = GetParam();
    const Played& p = Play(level, LevelBot::Mode::Complete);
    EXPECT_EQ(p.result, BotRun::Result::Completed) << p.verdict;
    EXPECT_GT(p.unlocked, level) << "the next level is unlocked";
    const std::vector<std::string> opening{
        "caption 0", "caption 1",
        "objective: " + GameConstants::objectiveTexts[static_cast<std::size_t>(level)]};
    ASSERT_GE(p.shown.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(p.shown.begin(), p.shown.begin() + 3), opening);
    EXPECT_EQ(p.pictures.size(), 4u) << "start, fight, view and ring were all seen";
    if (level == 5) {
        EXPECT_GE(p.kills, 9);
    } else {
        EXPECT_GE(p.arrowHits, 4) << "the personal guards fell to arrows";
        EXPECT_GE(p.climbs, 1) << "up the watch house";
    }
}

TEST_P(Playthrough57, running_straight_into_the_ring_does_not_win) {
    NB_SKIP_LONG_UNDER_SANITIZERS();
    const int level = GetParam();
    const Played& p = Play(level, LevelBot::Mode::RushRing);
    EXPECT_NE(p.result, BotRun::Result::Completed) << p.verdict;
    EXPECT_EQ(p.unlocked, 0);
    EXPECT_FALSE(p.died) << "the ring decided, not a guard";
    const auto objectives = std::count_if(p.shown.begin(), p.shown.end(),
                                          [](const std::string& s) { return s.rfind("objective", 0) == 0; });
    if (level == 5) {
        EXPECT_EQ(objectives, 2) << "the ring shows the objective again: " << p.verdict;
    } else {
        // Early entry: the objective again while the living guards can still take the hits
        // needed, the level lost once they cannot.
        EXPECT_TRUE(objectives == 2 || p.result == BotRun::Result::Failed) << p.verdict;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Playthrough57, ::testing::Values(5, 7));

}  // namespace
