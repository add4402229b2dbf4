// Frame time of a 500-object scene on the offscreen GL renderer (llvmpipe here), with and
// without the shadow map, side by side in one run; compare the two rows for the ratio.
#include <benchmark/benchmark.h>

#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

namespace nb {
namespace {

void BuildScene(Engine& engine) {
    Scene& s = engine.activeScene();
    auto* cam = s.CreateObject("Camera");
    cam->transform().SetPosition({0, 12, -28});
    cam->transform().LookAt(Vec3(0, 0, 8));
    cam->AddComponent<Camera>();
    s.CreateObject("Sun")->AddComponent<Light>()->transform().SetRotation(Euler(50, 30, 0));
    auto* floor = s.CreateObject("Floor")->AddComponent<MeshRenderer>();
    floor->primitive = PrimitiveType::Plane;
    floor->transform().SetLocalScale({8, 1, 8});
    const PrimitiveType kinds[] = {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                   PrimitiveType::Cylinder, PrimitiveType::Cone};
    for (int i = 0; i < 499; ++i) {
        auto* go = s.CreateObject("Prop" + std::to_string(i));
        go->transform().SetPosition(
            {static_cast<float>(i % 25) * 2.0f - 24, 0.5f, static_cast<float>(i / 25) * 2.0f - 10});
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->primitive = kinds[i % 5];
        mr->material.color = {0.4f + 0.02f * static_cast<float>(i % 20), 0.5f, 0.6f, 1};
    }
}

void BM_Frame500(benchmark::State& state) {
    Engine engine;
    Renderer* r = CreateHeadlessGraphics(engine, 640, 360);
    if (!r) {
        state.SkipWithError("no GL context");
        return;
    }
    r->SetShadowsEnabled(state.range(0) != 0);
    BuildScene(engine);
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) {
        engine.Frame(1.0f / 60.0f);
        benchmark::DoNotOptimize(r->ReadFrame().rgba.data());  // waits for the GPU to finish
    }
    state.counters["meshes"] = r->stats().meshesDrawn;
    state.counters["casters"] = r->stats().shadowCasters;
}
BENCHMARK(BM_Frame500)->Arg(0)->Arg(1)->ArgName("shadows")->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace nb
