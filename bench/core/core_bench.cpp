// Engine core costs: hook dispatch, scene building and Instantiate.
#include <benchmark/benchmark.h>

#include "platform/assets/instantiate.h"
#include "platform/assets/scene_file.h"
#include "platform/core/core.h"

namespace {

class Counter : public nb::Component {
    NB_COMPONENT(Counter)
    int ticks = 0;
    void Update() override { ++ticks; }
};

// Overrides no hook, so it stands for components the update loop should not have to call.
class Idle : public nb::Component {
    NB_COMPONENT(Idle)
};

class Linked : public nb::Component {
    NB_COMPONENT(Linked)
    nb::Ref<nb::GameObject> other;
    float value = 0;
    // These names are the keys PrefabDoc writes, so renaming one means changing both places.
    static void Describe(nb::TypeBuilder<Linked>& t) {
        t.Field("other", &Linked::other).Field("value", &Linked::value);
    }
};

/// 10 000 components with Update plus 10 000 without: only the first kind costs a call.
void BM_UpdateDispatch10k(benchmark::State& state) {
    nb::Engine engine;
    for (int i = 0; i < 10000; ++i) {
        auto* go = engine.activeScene().CreateObject("o");
        go->AddComponent<Counter>();
        go->AddComponent<Idle>();
    }
    // A full frame first, so start-up work for the new components is not counted; the loop then
    // runs the update stage alone.
    engine.Frame(0.016f);
    for (auto _ : state) engine.lifecycle().RunUpdate();
    state.SetItemsProcessed(state.iterations() * 10000);
    // Calls per second, inverted, is seconds per call: a 20 us pass gives 2e-9, which the console
    // shows as 2n.
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

/// The same calls made directly on a vector of pointers: the floor our loop is compared with.
void BM_RawVirtualCalls10k(benchmark::State& state) {
    nb::Engine engine;
    std::vector<nb::Component*> list;
    for (int i = 0; i < 10000; ++i)
        list.push_back(engine.activeScene().CreateObject("o")->AddComponent<Counter>());
    for (auto _ : state) {
        // Calls through the base pointer, so dispatch stays virtual as in the engine's loop.
        for (nb::Component* c : list) c->Update();
        // Makes the compiler treat the tick counters as observed, so the writes cannot be dropped
        // or merged across passes.
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RawVirtualCalls10k)->Unit(benchmark::kMicrosecond);

nlohmann::json PrefabDoc(int count) {
    // A root with `count - 1` children in rows of ten, each linking to its row's first object.
    nlohmann::json children = nlohmann::json::array();
    for (int i = 1; i < count; ++i) {
        // Integer division finds the row: 11 to 20 give 11, and 25 gives 21. Links therefore point
        // to an earlier sibling or, for the row's first object, to itself.
        const int rowFirst = ((i - 1) / 10) * 10 + 1;
        children.push_back(
            {{"name", "n" + std::to_string(i)},
             {"position", {i % 10, 0, i / 10}},
             {"components",
              {{{"type", "Linked"}, {"value", i}, {"other", "Root/n" + std::to_string(rowFirst)}}}}});
    }
    return {{"objects", {{{"name", "Root"}, {"children", children}}}}};
}

void BM_BuildScene1000(benchmark::State& state) {
    nb::Engine engine;
    // The type has to be known before the build, since the document names "Linked" as a string.
    engine.types().Register<Linked>();
    const auto doc = PrefabDoc(1000);
    for (auto _ : state) {
        // A fresh scene per iteration keeps objects from piling up; tearing it down falls inside
        // the timed loop too.
        nb::Scene staging(engine, "bench", nb::Scene::Kind::Staging);
        benchmark::DoNotOptimize(nb::BuildFromJson(doc, staging, "bench.json"));
    }
}
BENCHMARK(BM_BuildScene1000)->Unit(benchmark::kMillisecond);

void BM_Instantiate1000(benchmark::State& state) {
    nb::Engine engine;
    engine.types().Register<Linked>();
    nb::Scene staging(engine, "tmpl", nb::Scene::Kind::Staging);
    // The document has a single top-level object, so front() is Root. The staging scene holds the
    // template and must live as long as the loop.
    nb::GameObject* root = nb::BuildFromJson(PrefabDoc(1000), staging, "bench.json").front();
    for (auto _ : state) {
        nb::GameObject* copy = nb::Instantiate(*root, nb::Vec3{0, 0, 0}, nb::kIdentity);
        // Only the copy is timed. The destroy and the frame after it clear it away, so each
        // iteration starts with the same number of objects.
        state.PauseTiming();
        engine.Destroy(copy);
        engine.Frame(0.016f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate1000)->Unit(benchmark::kMillisecond);

}  // namespace
