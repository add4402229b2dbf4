// Every story level in the game-play scene, headless, one benchmark per template file found
// (levels that land later are measured without edits): from the template file to the first
// frame (scene built, template read and spawned, navmesh baked, one frame run; goal 300 ms on
// one core), and a frame of play with the level's whole cast awake, after its intro and with
// the objective closed (the hero idle at his start point).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "../level_play.h"
#include "../quoted_runs.h"

namespace {

using nb::bench::LevelSession;

constexpr double kLoadGoalMs = 300;

void BM_FileToFirstFrame(benchmark::State& state, int level) {
    double bakeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<LevelSession>(level);
        state.ResumeTiming();
        if (!session->LoadToFirstFrame()) state.SkipWithError("GamePlay did not load");
        state.PauseTiming();
        bakeMs += nb::NavMeshSystem::Of(session->engine->activeScene()).lastBakeMilliseconds();
        session.reset();
        state.ResumeTiming();
    }
    state.counters["bake_ms"] = bakeMs / static_cast<double>(state.iterations());
}

void BM_HeadlessFrame(benchmark::State& state, int level) {
    LevelSession session(level);
    if (!session.LoadToFirstFrame()) {
        state.SkipWithError("GamePlay did not load");
        return;
    }
    if (!session.PlayToGamePlay()) {
        state.SkipWithError("no objective to close, or the back button left it open");
        return;
    }
    for (int i = 0; i < 60; ++i) session.Frame();
    for (auto _ : state) session.Frame();
    const nb::bench::LevelCast cast = nb::bench::CountCast(*session.engine);
    state.counters["guards"] = static_cast<double>(cast.guards.size());
    state.counters["civilians"] = static_cast<double>(cast.civilians.size());
    state.counters["bystanders"] = static_cast<double>(cast.bystanders.size());
    state.counters["objects"] = static_cast<double>(session.engine->LiveObjectCount());
    // Play ended meanwhile (the idle hero caught): the later frames were the HUD's end sequence.
    state.counters["in_play"] = GameConstants::currentGameState == GameConstants::GameState::GamePlay ? 1 : 0;
}

/// The usual table, then one line per level: load (goal) and frame, ready to quote.
class LevelReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (!nb::bench::QuotedRun(r)) continue;
            const std::string& name = r.run_name.function_name;
            const auto slash = name.find("/level:");
            if (slash == std::string::npos) continue;
            Row& row = rows_[std::stoi(name.substr(slash + 7))];
            if (name.rfind("BM_FileToFirstFrame", 0) == 0) {
                row.loadMs = r.GetAdjustedRealTime();
                row.loadCpuMs = r.GetAdjustedCPUTime();
                row.bakeMs = nb::bench::Counter(r, "bake_ms");
            } else {
                row.frameMs = r.GetAdjustedCPUTime();
                row.cast = nb::bench::Counter(r, "guards") + nb::bench::Counter(r, "civilians") +
                           nb::bench::Counter(r, "bystanders");
                row.objects = nb::bench::Counter(r, "objects");
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Load is wall time (files are read); its CPU time beside it shows what a busy machine added.
        std::printf("\n%5s %8s %8s %8s %6s %9s %5s %8s\n", "level", "load ms", "cpu ms", "bake ms", "<=300",
                    "frame ms", "cast", "objects");
        for (const auto& [level, row] : rows_) {
            const char* within = row.loadMs <= 0 ? "-" : row.loadMs <= kLoadGoalMs ? "yes" : "NO";
            std::printf("%5d %8.1f %8.1f %8.1f %6s %9.3f %5.0f %8.0f\n", level, row.loadMs, row.loadCpuMs,
                        row.bakeMs, within, row.frameMs, row.cast, row.objects);
        }
    }

  private:
    struct Row {
        double loadMs = 0, loadCpuMs = 0, bakeMs = 0, frameMs = 0, cast = 0, objects = 0;
    };
    std::map<int, Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::vector<int> levels = nb::bench::LevelTemplates(NB_BENCH_ASSETS);
    for (int level : levels)
        benchmark::RegisterBenchmark(("BM_FileToFirstFrame/level:" + std::to_string(level)).c_str(),
                                     BM_FileToFirstFrame, level)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
    for (int level : levels)
        benchmark::RegisterBenchmark(("BM_HeadlessFrame/level:" + std::to_string(level)).c_str(),
                                     BM_HeadlessFrame, level)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    LevelReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
