// Level 0 in the game-play scene, headless: from the template file to the first frame (the
// scene built, the template read and spawned, the navmesh baked from its colliders, one
// frame run), and then the cost of one frame of play. Goal for the first: 300 ms on one core.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "core/game_constants.h"
#include "game_setup.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_system.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::filesystem::path PrefsFile() {
    return std::filesystem::temp_directory_path() / ("level-bench-" + std::to_string(::getpid()) + ".db");
}

std::unique_ptr<nb::Engine> MakeEngine() {
    nb::AppOptions o;
    o.headless = true;
    o.level = 0;
    o.assets = NB_BENCH_ASSETS;
    auto engine = nb::CreateEngine(o, GameHooksForNightblade(), PrefsFile());
    DirectStartScene(o, *nb::AppContext::Of(*engine));
    return engine;
}

void BM_Level0FileToFirstFrame(benchmark::State& state) {
    nb::Log::SetStderrLevel(nb::LogLevel::Error);
    double bakeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = MakeEngine();  // a fresh engine reads the template file again
        state.ResumeTiming();
        if (!engine->LoadSceneNow("GamePlay")) state.SkipWithError("GamePlay did not load");
        engine->Frame(kDt);
        state.PauseTiming();
        bakeMs += nb::NavMeshSystem::Of(engine->activeScene()).lastBakeMilliseconds();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["bake_ms"] = benchmark::Counter(bakeMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Level0FileToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Level0HeadlessFrame(benchmark::State& state) {
    nb::Log::SetStderrLevel(nb::LogLevel::Error);
    auto engine = MakeEngine();
    if (!engine->LoadSceneNow("GamePlay")) state.SkipWithError("GamePlay did not load");
    for (int i = 0; i < 60; ++i) engine->Frame(kDt);
    for (auto _ : state) engine->Frame(kDt);
    state.counters["objects"] = static_cast<double>(engine->LiveObjectCount());
}
BENCHMARK(BM_Level0HeadlessFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
