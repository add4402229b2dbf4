// The heaviest story level, found when the bench runs (the largest cast of guards, civilians
// and bystanders among the templates there are), headless, on one core:
// - BM_HeaviestLoad: from its template file to the first frame, navmesh bake included (goal
//   300 ms);
// - BM_HeaviestFrame/cast:1: a frame of play with its whole cast, after the intro and with the
//   objective closed (goal 2 ms), and the resident memory then (goal 200 MB);
// - BM_HeaviestFrame/cast:2: the same with every cast member twinned; side by side in the same
//   run, the ratio to cast:1 must stay within 2.1 (a frame linear in the cast).
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true on a busy
// machine: the summary then reads the medians.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <string>

#include "../level_play.h"
#include "../quoted_runs.h"

namespace {

using nb::bench::LevelSession;

constexpr double kFrameGoalMs = 2.0;
constexpr double kDoublingGoal = 2.1;
constexpr double kLoadGoalMs = 300;
constexpr double kMemoryGoalMB = 200;

struct Heaviest {
    int level = -1;
    std::size_t cast = 0;
};

Heaviest FindHeaviest() {
    Heaviest h;
    for (int level : nb::bench::LevelTemplates(NB_BENCH_ASSETS)) {
        LevelSession session(level);
        if (!session.LoadToFirstFrame()) continue;
        const std::size_t cast = nb::bench::CountCast(*session.engine).size();
        std::printf("level %d: cast %zu\n", level, cast);
        if (h.level < 0 || cast > h.cast) h = {level, cast};
    }
    return h;
}

Heaviest heaviest;

void BM_HeaviestLoad(benchmark::State& state) {
    double bakeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<LevelSession>(heaviest.level);
        state.ResumeTiming();
        if (!session->LoadToFirstFrame()) state.SkipWithError("GamePlay did not load");
        state.PauseTiming();
        bakeMs += nb::NavMeshSystem::Of(session->engine->activeScene()).lastBakeMilliseconds();
        session.reset();
        state.ResumeTiming();
    }
    state.counters["level"] = heaviest.level;
    state.counters["bake_ms"] = bakeMs / static_cast<double>(state.iterations());
}

/// The timed frame, out of line so that an instruction count (valgrind --tool=callgrind
/// --toggle-collect='*MeasuredLevelFrame*') sees it alone.
[[gnu::noinline]] void MeasuredLevelFrame(LevelSession& session) {
    session.Frame();
}

void BM_HeaviestFrame(benchmark::State& state) {
    LevelSession session(heaviest.level);
    if (!session.LoadToFirstFrame() || !session.PlayToGamePlay()) {
        state.SkipWithError("the level did not reach play");
        return;
    }
    if (state.range(0) == 2) session.DoubleCast();
    for (int i = 0; i < 60; ++i) session.Frame();
    for (auto _ : state) MeasuredLevelFrame(session);
    // Freed memory of earlier runs in this process is handed back first: what stays is the level's.
    ::malloc_trim(0);
    state.counters["resident_MB"] = nb::bench::ResidentMegabytes();
    state.counters["level"] = heaviest.level;
    state.counters["cast"] = static_cast<double>(nb::bench::CountCast(*session.engine).size());
    state.counters["objects"] = static_cast<double>(session.engine->LiveObjectCount());
    state.counters["in_play"] = GameConstants::currentGameState == GameConstants::GameState::GamePlay ? 1 : 0;
}

/// The usual table, then the heaviest level's figures against their goals.
class HeaviestReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (!nb::bench::QuotedRun(r)) continue;
            const std::string& name = r.run_name.function_name;
            if (name == "BM_HeaviestLoad") {
                loadMs_ = r.GetAdjustedRealTime();
                loadCpuMs_ = r.GetAdjustedCPUTime();
                bakeMs_ = nb::bench::Counter(r, "bake_ms");
            } else if (name == "BM_HeaviestFrame") {
                const int k = r.run_name.args == "cast:2" ? 1 : 0;
                frameMs_[k] = r.GetAdjustedCPUTime();
                cast_[k] = nb::bench::Counter(r, "cast");
                residentMB_[k] = nb::bench::Counter(r, "resident_MB");
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto verdict = [](bool ok) { return ok ? "within" : "OVER"; };
        std::printf("\nheaviest level %d (cast %.0f)\n", heaviest.level, cast_[0]);
        std::printf("load to first frame %.1f ms (CPU %.1f ms, bake %.1f ms), goal %.0f ms: %s\n", loadMs_,
                    loadCpuMs_, bakeMs_, kLoadGoalMs, verdict(loadMs_ <= kLoadGoalMs));
        std::printf("frame %.3f ms, goal %.1f ms: %s\n", frameMs_[0], kFrameGoalMs,
                    verdict(frameMs_[0] <= kFrameGoalMs));
        if (frameMs_[0] > 0 && frameMs_[1] > 0)
            std::printf("doubled cast (%.0f) %.3f ms: %.2fx, goal %.1fx: %s\n", cast_[1], frameMs_[1],
                        frameMs_[1] / frameMs_[0], kDoublingGoal,
                        verdict(frameMs_[1] / frameMs_[0] <= kDoublingGoal));
        std::printf("resident %.1f MB (doubled cast %.1f MB), goal %.0f MB: %s\n", residentMB_[0],
                    residentMB_[1], kMemoryGoalMB, verdict(residentMB_[0] <= kMemoryGoalMB));
    }

  private:
    double loadMs_ = 0, loadCpuMs_ = 0, bakeMs_ = 0;
    double frameMs_[2] = {0, 0}, cast_[2] = {0, 0}, residentMB_[2] = {0, 0};
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    heaviest = FindHeaviest();
    if (heaviest.level < 0) {
        std::fprintf(stderr, "heaviest_bench: no level template loaded\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_HeaviestLoad", BM_HeaviestLoad)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_HeaviestFrame", BM_HeaviestFrame)
        ->ArgName("cast")
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    HeaviestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
