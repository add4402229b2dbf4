// A recorded run replays with the same world on every frame; a recording that does not fit
// the run (another build, scene or seed) is refused, and a world that drifts is caught at the
// first frame it differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bench_access.h"
#include "game_setup.h"
#include "platform/app/replay_session.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

using namespace nb;

namespace {

// Has to stay above 70, the last frame on which Record feeds a key, and above 30, the frame whose
// hash the drift test alters.
constexpr int kFrames = 90;

// Callers within one test pass different prefs paths, so the recording engine and the replaying
// one don't share a store. A failed load is reported with EXPECT because ASSERT can't be used in a
// function that returns a value; the engine comes back either way.
std::unique_ptr<Engine> Yard(std::uint64_t seed, const std::filesystem::path& prefs) {
    AppOptions o;
    o.headless = true;
    o.seed = seed;
    o.assets = loading::DefaultAssets().string();
    auto engine = CreateEngine(o, GameHooksForNightblade(), prefs);
    EXPECT_TRUE(engine->LoadSceneNow("TrainingYard"));
    return engine;
}

/// Records a run with the hero walking and turning; returns the file.
std::filesystem::path Record(const std::filesystem::path& dir) {
    auto engine = Yard(7, dir / "rec.db");
    ReplaySession& r = ReplaySession::Of(*engine);
    // Play compares its own scene and seed with these, so they have to match what Yard was given.
    r.Record("TrainingYard", 7);
    for (int i = 0; i < kFrames; ++i) {
        // Keys go in before Frame(i) so that frame i already sees them: W is down for frames 5 to
        // 69, D from 40 to the end.
        if (i == 5) Input::Of(*engine).Feed(InputEvent::Key(KeyCode::W, true));
        if (i == 40) Input::Of(*engine).Feed(InputEvent::Key(KeyCode::D, true));
        if (i == 70) Input::Of(*engine).Feed(InputEvent::Key(KeyCode::W, false));
        engine->Frame(1.0f / 60.0f);
    }
    const auto file = dir / "run.json";
    EXPECT_TRUE(r.SaveRecording(file));
    return file;
}

struct ReplayCheck : ::testing::Test {
    std::filesystem::path dir = test::SharedBench().scratch() / "replay";
    void SetUp() override { std::filesystem::create_directories(dir); }
};

}  // namespace

TEST_F(ReplayCheck, every_frame_of_a_replay_matches_its_recording) {
    const auto file = Record(dir);
    auto loaded = InputScript::Load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->scene, "TrainingYard");
    EXPECT_EQ(loaded->build, BuildId());
    ASSERT_EQ(loaded->frameHashes.size(), static_cast<std::size_t>(kFrames));
    // If nothing moved, the hashes could all be equal and a replay that ignored its input would
    // still match.
    EXPECT_NE(loaded->frameHashes.front(), loaded->frameHashes.back()) << "the hero moved";

    auto engine = Yard(7, dir / "play.db");
    ReplaySession& r = ReplaySession::Of(*engine);
    ASSERT_TRUE(r.Play(file, "TrainingYard", 7));
    // Same step length as in Record; another one would move the world differently and the hashes
    // would part.
    for (int i = 0; i < kFrames; ++i) engine->Frame(1.0f / 60.0f);
    EXPECT_EQ(r.framesChecked(), kFrames);
    EXPECT_FALSE(r.diverged());
}

TEST_F(ReplayCheck, a_world_that_drifts_is_caught_at_its_first_frame) {
    const auto file = Record(dir);
    InputScript script = *InputScript::Load(file);
    script.frameHashes[30] ^= 1;  // as if frame 30 had come out differently
    script.Save(file);
    auto engine = Yard(7, dir / "drift.db");
    ReplaySession& r = ReplaySession::Of(*engine);
    ASSERT_TRUE(r.Play(file, "TrainingYard", 7));
    LogCapture log;
    // Divergence asks the engine to quit, which ends the loop early. Frames 0 to 30 have been
    // checked by then, the differing one included, hence a count of 31.
    for (int i = 0; i < kFrames && !engine->QuitRequested(); ++i) engine->Frame(1.0f / 60.0f);
    EXPECT_TRUE(r.diverged());
    EXPECT_EQ(r.framesChecked(), 31);
    EXPECT_TRUE(log.Contains("Replay diverged at frame 30"));
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(ReplayCheck, recordings_that_do_not_fit_the_run_are_refused) {
    const auto file = Record(dir);
    struct Case {
        const char* name;
        const char* scene;
        std::uint64_t seed;
        const char* build;  // written into the file; null keeps ours
        const char* expected;
    };
    const Case cases[] = {
        {"other_scene", "Demo", 7, nullptr, "recorded in scene 'TrainingYard', this run starts in 'Demo'"},
        {"other_seed", "TrainingYard", 8, nullptr, "recorded with seed 7, this run has seed 8"},
        {"other_build", "TrainingYard", 7, "0123456789ab", "recorded by build '0123456789ab'"},
    };
    for (const Case& c : cases) {
        auto path = file;
        if (c.build) {
            // Changes a copy saved under another name, so run.json stays as recorded for the other
            // cases.
            InputScript s = *InputScript::Load(file);
            s.build = c.build;
            path = dir / (std::string(c.name) + ".json");
            s.Save(path);
        }
        // Yard loads TrainingYard whatever the case says; for other_scene the mismatch lies in the
        // name passed to Play.
        auto engine = Yard(c.seed, dir / (std::string(c.name) + ".db"));
        LogCapture log;
        EXPECT_FALSE(ReplaySession::Of(*engine).Play(path, c.scene, c.seed)) << c.name;
        EXPECT_TRUE(log.Contains("replay refused: ")) << c.name;
        EXPECT_TRUE(log.Contains(c.expected)) << c.name;
        EXPECT_FALSE(Input::Of(*engine).playing()) << c.name;
    }
}
