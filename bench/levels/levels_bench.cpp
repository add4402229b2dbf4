// Every story level in the game-play scene, headless, one benchmark per level: from the
// template file to the first frame (scene built, template read and spawned, navmesh baked, one
// frame run; goal 300 ms on one core), and a frame of play with the level's whole cast awake
// (every guard patrolling or standing, the hero idle at his start point).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "core/game_constants.h"
#include "game_setup.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_system.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::unique_ptr<nb::Engine> MakeEngine(int level) {
    nb::AppOptions o;
    o.headless = true;
    o.level = level;
    o.assets = NB_BENCH_ASSETS;
    const auto prefs =
        std::filesystem::temp_directory_path() / ("levels-bench-" + std::to_string(::getpid()) + ".db");
    auto engine = nb::CreateEngine(o, GameHooksForNightblade(), prefs);
    DirectStartScene(o, *nb::AppContext::Of(*engine));
    return engine;
}

void BM_FileToFirstFrame(benchmark::State& state) {
    nb::Log::SetStderrLevel(nb::LogLevel::Error);
    const int level = static_cast<int>(state.range(0));
    double bakeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = MakeEngine(level);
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
BENCHMARK(BM_FileToFirstFrame)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HeadlessFrame(benchmark::State& state) {
    nb::Log::SetStderrLevel(nb::LogLevel::Error);
    auto engine = MakeEngine(static_cast<int>(state.range(0)));
    if (!engine->LoadSceneNow("GamePlay")) state.SkipWithError("GamePlay did not load");
    for (int i = 0; i < 60; ++i) engine->Frame(kDt);
    for (auto _ : state) engine->Frame(kDt);
    state.counters["objects"] = static_cast<double>(engine->LiveObjectCount());
    state.counters["guards"] = static_cast<double>(engine->FindGameObjectsWithTag("Enemy").size());
}
BENCHMARK(BM_HeadlessFrame)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
