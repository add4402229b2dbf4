// Frame cost of the offscreen GL renderer (llvmpipe here) at the default 1280x720, the plain
// look against the full look side by side in one run: a 500-object scene with shadows, fog
// and sky, and the training yard as the game loads it. Compare the look:0 and look:1 rows;
// the goal is full <= 1.5x plain. The yard rows also report resident memory (MB) after the
// scene is up, with and without the renderer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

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

double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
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

void Run(benchmark::State& state, Engine& engine, Renderer& r) {
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) {
        engine.Frame(1.0f / 60.0f);
        benchmark::DoNotOptimize(r.ReadFrame().rgba.data());  // waits for the GPU to finish
    }
    state.counters["meshes"] = r.stats().meshesDrawn;
    state.counters["casters"] = r.stats().shadowCasters;
}

void BM_Frame500(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    Engine engine;
    Renderer* r = CreateHeadlessGraphics(engine, kW, kH, {.classicLook = !full});
    if (!r) {
        state.SkipWithError("no GL context");
        return;
    }
    Build500(engine, full);
    Run(state, engine, *r);
}
BENCHMARK(BM_Frame500)->Arg(0)->Arg(1)->ArgName("look")->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The yard as the game loads it. Its plain-look run ignores the named materials' textures and
// normal maps (flat UV colour, no edge smoothing), as the game drew before.
void BM_Yard(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    const auto prefs =
        std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(::getpid()) + ".db");
    {
        AppOptions o;
        o.headless = true;
        auto engine = CreateEngine(o, GameHooksForNightblade(), prefs);
        if (!engine->LoadSceneNow("TrainingYard")) {
            state.SkipWithError("no yard");
            return;
        }
        for (int i = 0; i < 5; ++i) engine->Frame(1.0f / 60.0f);
        const double withoutGl = ResidentMB();
        Renderer* r = CreateHeadlessGraphics(*engine, kW, kH, {.classicLook = !full});
        if (!r) {
            state.SkipWithError("no GL context");
            return;
        }
        Run(state, *engine, *r);
        state.counters["rss_MB"] = ResidentMB();
        state.counters["rss_noGL_MB"] = withoutGl;
    }
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s);
}
BENCHMARK(BM_Yard)->Arg(0)->Arg(1)->ArgName("look")->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace nb
