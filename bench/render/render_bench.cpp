// Frame cost of the offscreen GL renderer (llvmpipe here) at the default 1280x720: the plain
// look against the full look on the same scene, a 500-object scene with shadows, fog and sky,
// and the training yard as the game loads it. The goal is full <= 1.5x plain.
//
// A shared machine's load swings by more than the difference being measured, so each scene is
// built twice, once per look, each with its own GL context, and every iteration draws one frame
// of each in turn (alternating which goes first). Rows report the median frame of each look
// and the median of the per-iteration ratios; run with repetitions and read the medians.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "game_setup.h"
#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

namespace nb {
namespace {

constexpr int kW = 1280, kH = 720;
constexpr float kDt = 1.0f / 60.0f;

double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

/// One frame of the world and its picture, in milliseconds; reading the picture waits for the
/// software rasteriser to finish.
double TimedFrame(Engine& engine, Renderer& r) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.Frame(kDt);
    benchmark::DoNotOptimize(r.ReadFrame().rgba.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void RunPaired(benchmark::State& state, Engine& plainWorld, Renderer& plain, Engine& fullWorld,
               Renderer& full) {
    // The first frames compile shaders and upload meshes and textures.
    for (int i = 0; i < 2; ++i) {
        TimedFrame(plainWorld, plain);
        TimedFrame(fullWorld, full);
    }
    std::vector<double> plainMs, fullMs, ratio;
    bool fullFirst = false;
    for (auto _ : state) {
        double p = 0, f = 0;
        if (fullFirst) {
            f = TimedFrame(fullWorld, full);
            p = TimedFrame(plainWorld, plain);
        } else {
            p = TimedFrame(plainWorld, plain);
            f = TimedFrame(fullWorld, full);
        }
        fullFirst = !fullFirst;
        plainMs.push_back(p);
        fullMs.push_back(f);
        ratio.push_back(f / p);
    }
    state.counters["plain_ms"] = Median(plainMs);
    state.counters["full_ms"] = Median(fullMs);
    state.counters["ratio"] = Median(ratio);
    state.counters["meshes"] = full.stats().meshesDrawn;
    state.counters["casters"] = full.stats().shadowCasters;
}

void Build500(Engine& engine, bool fullLook) {
    Scene& s = engine.activeScene();
    auto* cam = s.CreateObject("Camera");
    cam->transform().SetPosition({0, 12, -28});
    cam->transform().LookAt(Vec3(0, 0, 8));
    cam->AddComponent<Camera>();
    s.CreateObject("Settings")->AddComponent<RenderSettings>();
    s.CreateObject("Sun")->AddComponent<Light>()->transform().SetRotation(Euler(50, 30, 0));
    auto* floor = s.CreateObject("Floor")->AddComponent<MeshRenderer>();
    floor->primitive = PrimitiveType::Plane;
    floor->transform().SetLocalScale({8, 1, 8});
    if (fullLook) floor->material = LibraryMaterial(engine, "cobbles");
    const PrimitiveType kinds[] = {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                   PrimitiveType::Cylinder, PrimitiveType::Cone};
    const char* looks[] = {"stone", "wood", "plaster", "metal", "cloth_red"};
    for (int i = 0; i < 499; ++i) {
        auto* go = s.CreateObject("Prop" + std::to_string(i));
        go->transform().SetPosition(
            {static_cast<float>(i % 25) * 2.0f - 24, 0.5f, static_cast<float>(i / 25) * 2.0f - 10});
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->primitive = kinds[i % 5];
        if (fullLook)
            mr->material = LibraryMaterial(engine, looks[(i / 5) % 5]);
        else
            mr->material.color = {0.4f + 0.02f * static_cast<float>(i % 20), 0.5f, 0.6f, 1};
    }
}

void BM_Frame500(benchmark::State& state) {
    Engine plainWorld, fullWorld;
    Renderer* plain = CreateHeadlessGraphics(plainWorld, kW, kH, {.classicLook = true});
    Renderer* full = CreateHeadlessGraphics(fullWorld, kW, kH);
    if (!plain || !full) {
        state.SkipWithError("no GL context");
        return;
    }
    Build500(plainWorld, false);
    Build500(fullWorld, true);
    RunPaired(state, plainWorld, *plain, fullWorld, *full);
}
BENCHMARK(BM_Frame500)->Unit(benchmark::kMillisecond)->Iterations(24)->Repetitions(5);

/// The yard as the game loads it, in a world of its own with its own settings file.
class YardWorld {
  public:
    explicit YardWorld(int n)
        : prefs_(std::filesystem::temp_directory_path() /
                 ("render-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".db")) {
        AppOptions o;
        o.headless = true;
        engine_ = CreateEngine(o, GameHooksForNightblade(), prefs_);
        if (!engine_->LoadSceneNow("TrainingYard")) engine_.reset();
        for (int i = 0; engine_ && i < 5; ++i) engine_->Frame(kDt);
    }
    ~YardWorld() {
        engine_.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs_.string() + s);
    }
    YardWorld(const YardWorld&) = delete;
    YardWorld& operator=(const YardWorld&) = delete;
    Engine* engine() const { return engine_.get(); }

  private:
    std::filesystem::path prefs_;
    std::unique_ptr<Engine> engine_;
};

// The plain look ignores the named materials' textures and normal maps (flat UV colour, no
// edge smoothing), as the game drew before.
void BM_Yard(benchmark::State& state) {
    YardWorld plainWorld(0), fullWorld(1);
    if (!plainWorld.engine() || !fullWorld.engine()) {
        state.SkipWithError("no yard");
        return;
    }
    Renderer* plain = CreateHeadlessGraphics(*plainWorld.engine(), kW, kH, {.classicLook = true});
    Renderer* full = CreateHeadlessGraphics(*fullWorld.engine(), kW, kH);
    if (!plain || !full) {
        state.SkipWithError("no GL context");
        return;
    }
    RunPaired(state, *plainWorld.engine(), *plain, *fullWorld.engine(), *full);
}
BENCHMARK(BM_Yard)->Unit(benchmark::kMillisecond)->Iterations(24)->Repetitions(5);

// Resident memory of the yard with the full look, and of the same world before GL came up.
void BM_YardMemory(benchmark::State& state) {
    YardWorld world(2);
    if (!world.engine()) {
        state.SkipWithError("no yard");
        return;
    }
    const double withoutGl = ResidentMB();
    Renderer* r = CreateHeadlessGraphics(*world.engine(), kW, kH);
    if (!r) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) TimedFrame(*world.engine(), *r);
    state.counters["rss_MB"] = ResidentMB();
    state.counters["rss_noGL_MB"] = withoutGl;
}
BENCHMARK(BM_YardMemory)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace nb
