// Whole frames of the game, headless, as the cast grows: the training yard (whole, and small:
// without its guard, climbing and combat areas) with N copies of the hero prefab standing idle
// on open ground beside it, and the yard baked for navigation with N hero copies walking to
// destinations near their own places there (their input-driven parts switched off). Each row is
// timed side by side in one run; at the end each ratio against half the cast is printed, which
// must stay near 2 (a frame linear in the cast). BM_FirstFrame is the first frame after the cast
// was placed (wakes, first layout, first sync, the yard's navigation bake). BM_HudLayout* lay
// out a HUD, unchanged or with one widget changed, beside ever larger scenes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../quoted_runs.h"
#include "game_setup.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/core/core.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace {

constexpr float kDt = 1.0f / 60;
/// Frames before the timed ones: two seconds, so every character has landed, faded its feet in
/// and settled into its idle or walk before anything is timed.
constexpr int kSettleFrames = 120;

/// A small deterministic generator, so every run walks the same paths.
struct Lcg {
    std::uint32_t state = 12345;
    float Next01() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

/// Open ground west of the yard, a floor of the bench's own: every character stands on the same
/// flat ground with nothing else near, so a larger cast adds only more of the same characters
/// (inside the yard the later slots fell on its steps, crates and guard area).
constexpr float kFieldX = -70;
constexpr float kFieldZ = 0;

nb::Vec3 Slot(int i) {
    const int perRow = 16;
    return {kFieldX - 19 + static_cast<float>(i % perRow) * 2.5f, 0,
            kFieldZ - 12 + static_cast<float>(i / perRow) * 2.5f};
}

struct Yard {
    std::filesystem::path prefs;
    std::unique_ptr<nb::Engine> engine;
    std::vector<nb::NavAgent*> walkers;
    std::vector<nb::Vec3> homes;
    Lcg random;

    /// The whole training yard, or (small) the yard without its guard, climbing and combat
    /// areas: the ground, props, lights, camera and HUD the characters stand among.
    explicit Yard(bool small = false) {
        nb::Log::SetStderrLevel(nb::LogLevel::Error);
        prefs =
            std::filesystem::temp_directory_path() / ("nb-frame-bench-" + std::to_string(::getpid()) + ".db");
        nb::AppOptions o;
        o.headless = true;
        o.seed = 7;
        engine = nb::CreateEngine(o, GameHooksForNightblade(), prefs);
        if (!engine->LoadSceneNow("TrainingYard")) std::fprintf(stderr, "frame_bench: no TrainingYard\n");
        AddField();
        if (!small) return;
        for (const char* area : {"GuardArea", "CombatRange", "ClimbArea"})
            if (nb::GameObject* go = engine->activeScene().Find(area)) engine->Destroy(go);
        engine->Frame(kDt);
    }
    ~Yard() {
        engine.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + suffix);
    }

    /// The characters' floor, part of the yard (its navigation mesh is baked with it).
    void AddField() {
        nb::Scene& scene = engine->activeScene();
        nb::GameObject* field =
            scene.CreateObject("BenchField", scene.Find("Yard") ? &scene.Find("Yard")->transform() : nullptr);
        field->transform().SetPosition({kFieldX, -0.5f, kFieldZ});
        field->AddComponent<nb::BoxCollider>()->SetSize({50, 1, 40});
    }

    nb::GameObject* Hero(const nb::Vec3& at) {
        nb::GameObject* prefab = nb::PrefabLibrary::Of(*engine).Get("prefabs/Hero");
        return prefab ? nb::Instantiate(*prefab, at, nb::kIdentity) : nullptr;
    }

    /// The yard's own hero plus n - 1 copies: n characters. A level has one camera rig: the
    /// copies' HeroCamera is off (each would steer the one main camera, and a copy's rig fails
    /// every frame).
    void IdleHeroes(int n) {
        for (int i = 1; i < n; ++i) {
            nb::GameObject* go = Hero(Slot(i));
            if (!go) continue;
            for (const auto& c : go->components())
                if (c->type().name == "HeroCamera") c->SetEnabled(false);
        }
    }

    /// n hero copies steered by their navigation agents, on a mesh baked from the yard.
    void Walkers(int n) {
        nb::Scene& scene = engine->activeScene();
        if (nb::GameObject* yard = scene.Find("Yard")) {
            auto* surface = yard->AddComponent<nb::NavMeshSurface>();
            surface->settings.maxAgents = 16;  // small on purpose: the crowd must grow
        }
        nb::NavMeshSystem::Of(scene).Bake();
        for (int i = 0; i < n; ++i) {
            nb::GameObject* go = Hero(Slot(i + 1));
            if (!go) continue;
            for (const auto& c : go->components()) {
                const std::string& type = c->type().name;
                if (type == "HeroCtrl" || type == "HeroCamera") c->SetEnabled(false);
            }
            if (auto* rb = go->GetComponent<nb::Rigidbody>()) rb->SetIsKinematic(true);
            auto* agent = go->GetComponent<nb::NavAgent>();
            if (!agent) continue;
            agent->updatePosition = true;
            agent->updateRotation = true;
            walkers.push_back(agent);
            homes.push_back(Slot(i + 1));
            NewDestination(walkers.size() - 1);
        }
    }

    /// Somewhere within 3 m of the walker's own slot: the crowd's density, and so each agent's
    /// share of avoidance and contacts, stays the same whatever the cast.
    void NewDestination(std::size_t i) {
        const nb::Vec3 offset{random.Next01() * 6 - 3, 0, random.Next01() * 6 - 3};
        walkers[i]->SetDestination(homes[i] + offset);
    }

    void Frame() {
        for (std::size_t i = 0; i < walkers.size(); ++i)
            if (walkers[i]->remainingDistance() < 0.5f) NewDestination(i);
        engine->Frame(kDt);
    }
};

/// The timed frames, kept out of line so that an instruction count (valgrind --tool=callgrind
/// --toggle-collect='*MeasuredFrame*') sees them alone: instructions do not depend on how busy
/// the machine is.
[[gnu::noinline]] void MeasuredFrame(Yard& yard) {
    yard.Frame();
}

void Report(benchmark::State& state, Yard& yard) {
    state.counters["objects"] = static_cast<double>(yard.engine->LiveObjectCount());
    state.counters["characters"] = static_cast<double>(state.range(0));
}

void BM_IdleHeroes(benchmark::State& state) {
    Yard yard(false);
    yard.IdleHeroes(static_cast<int>(state.range(0)));
    for (int i = 0; i < kSettleFrames; ++i) yard.Frame();
    for (auto _ : state) MeasuredFrame(yard);
    Report(state, yard);
}

void BM_IdleHeroesSmallYard(benchmark::State& state) {
    Yard yard(true);
    yard.IdleHeroes(static_cast<int>(state.range(0)));
    for (int i = 0; i < kSettleFrames; ++i) yard.Frame();
    for (auto _ : state) MeasuredFrame(yard);
    Report(state, yard);
}

void BM_Walkers(benchmark::State& state) {
    Yard yard;
    yard.Walkers(static_cast<int>(state.range(0)));
    for (int i = 0; i < kSettleFrames; ++i) yard.Frame();
    for (auto _ : state) MeasuredFrame(yard);
    state.counters["crowd"] =
        static_cast<double>(nb::NavMeshSystem::Of(yard.engine->activeScene()).crowdCapacity());
    Report(state, yard);
}

void BM_FirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto yard = std::make_unique<Yard>();
        yard->IdleHeroes(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        yard->Frame();
        state.PauseTiming();
        Report(state, *yard);
        yard.reset();
        state.ResumeTiming();
    }
}

/// A 60-widget HUD beside a scene of `range(0)` other objects. Unchanged, a layout costs a
/// few comparisons; with one widget resized every frame it is a full pass. Neither may grow with
/// the scene (2N/N near 1).
struct Hud {
    nb::Engine engine;
    nb::RectTransform* widget = nullptr;
    explicit Hud(std::int64_t props) {
        nb::Scene& s = engine.activeScene();
        for (std::int64_t i = 0; i < props; ++i) s.CreateObject("Prop")->AddComponent<nb::BoxCollider>();
        nb::GameObject* canvas = s.CreateObject("HUD");
        canvas->AddComponent<nb::Canvas>();
        for (int p = 0; p < 6; ++p) {
            nb::GameObject* panel = s.CreateObject("Panel", &canvas->transform());
            panel->AddComponent<nb::RectTransform>()->sizeDelta = {200, 100};
            for (int w = 0; w < 9; ++w) {
                nb::GameObject* go = s.CreateObject("Widget", &panel->transform());
                widget = go->AddComponent<nb::RectTransform>();
                widget->sizeDelta = {20, 20};
                go->AddComponent<nb::Image>();
            }
        }
    }
};

void BM_HudLayout(benchmark::State& state) {
    Hud hud(state.range(0));
    nb::UiSystem& ui = nb::UiSystem::Of(hud.engine);
    ui.Layout();
    const std::uint64_t passes = ui.layoutPasses();
    for (auto _ : state) ui.Layout();
    state.counters["objects"] = static_cast<double>(hud.engine.LiveObjectCount());
    state.counters["passes"] = static_cast<double>(ui.layoutPasses() - passes);
}
BENCHMARK(BM_HudLayout)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_HudLayoutOneChange(benchmark::State& state) {
    Hud hud(state.range(0));
    nb::UiSystem& ui = nb::UiSystem::Of(hud.engine);
    float size = 20;
    for (auto _ : state) {
        size = size == 20 ? 21 : 20;
        hud.widget->sizeDelta = {size, size};
        ui.Layout();
    }
    state.counters["objects"] = static_cast<double>(hud.engine.LiveObjectCount());
}
BENCHMARK(BM_HudLayoutOneChange)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

void Casts(benchmark::internal::Benchmark* b) {
    // 100: the goal's own cast size; its ratio is not printed (no 50).
    for (int n : {10, 20, 40, 80, 100, 160}) b->Arg(n);
}

BENCHMARK(BM_IdleHeroes)->Apply(Casts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_IdleHeroesSmallYard)->Apply(Casts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Walkers)->Apply(Casts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FirstFrame)->Apply(Casts)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Prints the usual table, then each family's 2N/N ratios (of the medians when run with
/// --benchmark_repetitions, which steadies them on a busy machine). CPU time: on a pinned core
/// it does not count the time other processes took the core.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (!nb::bench::QuotedRun(r)) continue;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const int n = std::stoi(name.substr(slash + 1));
            const auto objects = r.counters.find("objects");
            rows_[name.substr(0, slash)][n] = {r.GetAdjustedCPUTime(),
                                               objects == r.counters.end() ? 0.0 : objects->second.value,
                                               benchmark::GetTimeUnitString(r.time_unit)};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-14s %5s %8s %12s %6s\n", "family", "N", "objects", "time", "2N/N");
        for (const auto& [family, byN] : rows_) {
            for (const auto& [n, row] : byN) {
                const std::string time = fmt::format("{:.3f} {}", row.time, row.unit);
                const auto half = n % 2 == 0 ? byN.find(n / 2) : byN.end();
                if (half != byN.end() && half->second.time > 0)
                    std::printf("%-14s %5d %8.0f %12s %6.2f\n", family.c_str(), n, row.objects, time.c_str(),
                                row.time / half->second.time);
                else
                    std::printf("%-14s %5d %8.0f %12s %6s\n", family.c_str(), n, row.objects, time.c_str(),
                                "-");
            }
        }
    }

  private:
    struct Row {
        double time;
        double objects;
        const char* unit;
    };
    std::map<std::string, std::map<int, Row>> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
