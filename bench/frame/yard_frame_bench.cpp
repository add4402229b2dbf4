// The training yard run headless (as `nightblade --headless` runs it: no GL) for 600 frames
// while the hero walks, jumps and turns: the frame time, its 99th percentile and where it goes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "core/game_constants.h"
#include "game_setup.h"
#include "platform/input/input.h"

namespace {

// Each iteration builds an engine, gives it the scripted keys from Session, turns the profiler on
// and then steps the frames. The profiler belongs to the engine, so its figures are copied into
// plain locals before the engine is destroyed, and they become counters after the loop. Only the
// frame loop is meant to be timed.
constexpr int kFrames = 600;

nb::InputScript Session() {
    using nb::InputEvent;
    using nb::KeyCode;
    nb::InputScript s;
    s.Add(10, InputEvent::Key(KeyCode::W, true));
    s.Tap(120, KeyCode::Space);
    s.Add(240, InputEvent::Key(KeyCode::A, true));
    s.Add(300, InputEvent::Key(KeyCode::A, false));
    s.Tap(400, KeyCode::Space);
    s.Add(500, InputEvent::Key(KeyCode::W, false));
    // The script is as long as the run, so W, pressed at 10 and released at 500, leaves the last
    // 100 frames without a walk key.
    s.length = kFrames;
    return s;
}

void BM_YardHeadless600Frames(benchmark::State& state) {
    const auto prefs =
        std::filesystem::temp_directory_path() / ("yard-bench-" + std::to_string(::getpid()) + ".db");
    // Overwritten by each iteration, not summed, so the counters show the last of the three runs.
    double meanMs = 0, p99Ms = 0, physicsMs = 0, animationMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // This state is static and outlives the engine, so it is set again before each run.
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        nb::AppOptions o;
        o.headless = true;
        auto engine = nb::CreateEngine(o, GameHooksForNightblade(), prefs);
        if (!engine->LoadSceneNow("TrainingYard")) {
            state.SkipWithError("the training yard does not load");
            break;
        }
        nb::Input::Of(*engine).Play(Session());
        engine->profiler().SetEnabled(true);
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i) engine->Frame(1.0f / 60);
        state.PauseTiming();
        const nb::FrameProfiler& p = engine->profiler();
        meanMs = p.FrameStats().meanMs;
        p99Ms = p.FrameStats().p99Ms;
        physicsMs = p.PhaseStats(nb::FramePhase::Physics).meanMs;
        animationMs = p.PhaseStats(nb::FramePhase::Animation).meanMs;
        engine.reset();
        state.ResumeTiming();
    }
    // SQLite may keep -wal and -shm files beside a database, so they go with it.
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s);
    state.counters["frame_ms"] = meanMs;
    state.counters["frame_p99_ms"] = p99Ms;
    state.counters["physics_ms"] = physicsMs;
    state.counters["animation_ms"] = animationMs;
    // Three iterations of 600 frames make 1800 items, so the item rate reads as frames per second.
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_YardHeadless600Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
