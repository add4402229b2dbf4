// Every built story level and the three challenges: a run recorded there replays with the same
// world hash on every frame, and a recording of one level is refused in another.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "game_setup.h"
#include "platform/app/app.h"
#include "platform/app/app_options.h"
#include "platform/app/replay_session.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

using namespace nb;

namespace {

constexpr int kFrames = 150;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NB_REPLAY_SANITIZED 1
#endif
#endif
#ifndef NB_REPLAY_SANITIZED
#define NB_REPLAY_SANITIZED 0
#endif

std::filesystem::path Assets() {
    if (const char* env = std::getenv("NB_ASSETS")) return env;
    return NB_SOURCE_ASSETS;
}

/// A story level (dungeon -1) or a challenge.
struct Place {
    int level = -1;
    int dungeon = -1;
};

/// Every level template there is, then the challenges (kept in level 0's template).
std::vector<Place> BuiltPlaces() {
    std::vector<int> levels;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Assets() / "levels", ec)) {
        const std::string name = e.path().stem().string();
        if (name.rfind("Level_", 0) == 0 && e.path().extension() == ".json")
            levels.push_back(std::atoi(name.c_str() + 6));
    }
    std::sort(levels.begin(), levels.end());
    std::vector<Place> places;
    for (int n : levels) places.push_back({n, -1});
    if (!levels.empty() && levels.front() == 0)
        for (int k = 0; k < 3; ++k) places.push_back({-1, k});
    return places;
}

std::string PlaceName(const Place& p) {
    return p.dungeon >= 0 ? "Challenge_" + std::to_string(p.dungeon) : "Level_" + std::to_string(p.level);
}

/// A scratch folder for the runs' preference stores, gone with the test.
struct Scratch {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("nb-level-replay-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(dir); }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

/// The game started straight in `p`, as `--level` / `--dungeon` do; `place` gets the name
/// recordings use for it.
std::unique_ptr<Engine> StartIn(const Place& p, const std::filesystem::path& prefs, std::string& place) {
    AppOptions o;
    o.headless = true;
    o.seed = 11;
    o.assets = Assets().string();
    o.level = p.level;
    o.dungeon = p.dungeon;
    const GameHooks hooks = GameHooksForNightblade();
    auto engine = CreateEngine(o, hooks, prefs);
    const std::string scene = hooks.chooseStartScene(o, *AppContext::Of(*engine));
    EXPECT_TRUE(engine->LoadSceneNow(scene));
    place = ReplayPlace(o, scene);
    return engine;
}

/// Runs forward, turns, jumps and strikes: enough to move the hero, the camera and whoever
/// notices them.
void Drive(Engine& engine, int frame) {
    Input& in = Input::Of(engine);
    if (frame == 5) in.Feed(InputEvent::Key(KeyCode::W, true));
    if (frame == 30) in.Feed(InputEvent::Key(KeyCode::LeftShift, true));
    if (frame == 50) in.Feed(InputEvent::Key(KeyCode::D, true));
    if (frame == 70) in.Feed(InputEvent::Key(KeyCode::Space, true));
    if (frame == 72) in.Feed(InputEvent::Key(KeyCode::Space, false));
    if (frame == 90) in.Feed(InputEvent::Key(KeyCode::D, false));
    if (frame == 110) in.Feed(InputEvent::Key(KeyCode::Alpha1, true));
    if (frame == 112) in.Feed(InputEvent::Key(KeyCode::Alpha1, false));
    if (frame == 130) in.Feed(InputEvent::Key(KeyCode::W, false));
}

std::filesystem::path Record(const Place& p, const Scratch& s, int frames) {
    std::string place;
    auto engine = StartIn(p, s.dir / "record.db", place);
    ReplaySession& r = ReplaySession::Of(*engine);
    r.Record(place, 11);
    for (int i = 0; i < frames; ++i) {
        Drive(*engine, i);
        engine->Frame(1.0f / 60.0f);
    }
    const auto file = s.dir / (PlaceName(p) + ".json");
    EXPECT_TRUE(r.SaveRecording(file));
    return file;
}

class EveryLevelReplay : public ::testing::TestWithParam<Place> {};

}  // namespace

TEST_P(EveryLevelReplay, matches_its_recording_on_every_frame) {
    // Each level costs close to a minute under the sanitizers: there one level stands for all
    // (NB_REPLAY_ALL_LEVELS=1 plays them all).
    if (NB_REPLAY_SANITIZED && !std::getenv("NB_REPLAY_ALL_LEVELS") &&
        !(GetParam().level == 0 && GetParam().dungeon < 0))
        GTEST_SKIP() << "every level: plain build only";
    const Scratch scratch;
    const auto file = Record(GetParam(), scratch, kFrames);
    auto recorded = InputScript::Load(file);
    ASSERT_TRUE(recorded);
    ASSERT_EQ(recorded->frameHashes.size(), static_cast<std::size_t>(kFrames));
    EXPECT_NE(recorded->frameHashes.front(), recorded->frameHashes.back()) << "the world moved";

    std::string place;
    auto engine = StartIn(GetParam(), scratch.dir / "play.db", place);
    ReplaySession& r = ReplaySession::Of(*engine);
    ASSERT_TRUE(r.Play(file, place, 11));
    for (int i = 0; i < kFrames && !engine->QuitRequested(); ++i) engine->Frame(1.0f / 60.0f);
    EXPECT_FALSE(r.diverged());
    EXPECT_EQ(r.framesChecked(), kFrames);
}

INSTANTIATE_TEST_SUITE_P(Built, EveryLevelReplay, ::testing::ValuesIn(BuiltPlaces()),
                         [](const auto& p) { return PlaceName(p.param); });

TEST(LevelReplay, a_recording_of_one_level_is_refused_in_another) {
    const Scratch scratch;
    const auto file = Record({1, -1}, scratch, 20);
    struct Case {
        Place run;
        const char* expected;
    };
    const Case cases[] = {
        {{2, -1}, "recorded in scene 'GamePlay level 1', this run starts in 'GamePlay level 2'"},
        {{-1, 0}, "recorded in scene 'GamePlay level 1', this run starts in 'GamePlay challenge 0'"},
    };
    for (const Case& c : cases) {
        std::string place;
        auto engine = StartIn(c.run, scratch.dir / "other.db", place);
        LogCapture log;
        EXPECT_FALSE(ReplaySession::Of(*engine).Play(file, place, 11)) << c.expected;
        EXPECT_TRUE(log.Contains(std::string("replay refused: ") + c.expected)) << c.expected;
        EXPECT_FALSE(Input::Of(*engine).playing());
    }
}
