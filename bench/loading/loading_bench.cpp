// Loading cost against file size: a controller or a scene four times as large must cost about
// four times as much (compare the rows of one run; Complexity reports the fitted order).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/anim/animator_controller.h"
#include "platform/assets/scene_file.h"
#include "platform/core/engine.h"

using namespace nb;
using nlohmann::json;

namespace {

// States in nested machines, each with a transition to a sibling: names, paths and targets all
// grow with the file.
json WideController(int states) {
    json machines = json::array();
    const int perMachine = 50;
    for (int m = 0; m * perMachine < states; ++m) {
        json list = json::array();
        for (int i = 0; i < perMachine; ++i)
            list.push_back({{"name", "state" + std::to_string(i)},
                            {"transitions",
                             {{{"to", "state" + std::to_string((i + 1) % perMachine)}, {"exitTime", 1}}}}});
        machines.push_back({{"name", "machine" + std::to_string(m)}, {"states", list}});
    }
    return {{"layers", {{{"name", "Base"}, {"states", {{{"name", "Top"}}}}, {"machines", machines}}}}};
}

void BM_ControllerFromJson(benchmark::State& state) {
    const json doc = WideController(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(AnimatorController::FromJson(doc, "bench.json", {}));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ControllerFromJson)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

// Objects nested as deep as files may go, many times over.
void BM_SceneFromJson(benchmark::State& state) {
    json objects = json::array();
    for (int i = 0; i < state.range(0); ++i) {
        json o = {{"name", "leaf"}};
        for (int d = 0; d < 16; ++d) o = {{"name", "n" + std::to_string(d)}, {"children", {o}}};
        objects.push_back(o);
    }
    const json doc = {{"objects", objects}};
    Engine engine;
    for (auto _ : state) {
        Scene staging(engine, "bench", Scene::Kind::Staging);
        benchmark::DoNotOptimize(BuildFromJson(doc, staging, "bench.json"));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SceneFromJson)->RangeMultiplier(4)->Range(16, 1024)->Complexity();

}  // namespace
