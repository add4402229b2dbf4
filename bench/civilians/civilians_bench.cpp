// Townsfolk and guards sharing one navigation mesh in a 160 m x 160 m town with 90 walls, the
// hero at its centre, headless:
//   BM_CastFrame/20/30   one frame with 20 civilians strolling and 30 guards patrolling
//   BM_CastDoubling      that cast and twice that cast (40 and 60), two worlds stepped side
//                        by side in one run; "ratio" is the cost of the doubled frame over the
//                        single one (goal: at most 2.1)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "../game_scene_world.h"
#include "core/game_constants.h"
#include "game_setup.h"
#include "platform/app/app.h"
#include "platform/assets/scene_file.h"
#include "platform/core/log.h"

namespace {

using json = nlohmann::json;
constexpr float kDt = 1.0f / 60.0f;
// 120 steps of kDt are 2 s of game time.
constexpr int kWarmup = 120;

// The collider is a unit cube, so scale is the size in metres and y is the centre: the floor at
// -0.5 with height 1 has its top at 0, and a wall at 1.5 with height 3 stands on it.
json Box(const std::string& name, float x, float y, float z, float sx, float sy, float sz, float yaw = 0) {
    return {{"name", name},
            {"position", {x, y, z}},
            {"rotation", {0, yaw, 0}},
            {"scale", {sx, sy, sz}},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}})}};
}

json Point(const std::string& name, float x, float z) {
    return {{"name", name}, {"position", {x, 0, z}}};
}

/// A spot at least 15 m from the hero, so nobody flees or chases during the run.
void AwayFromHero(float& x, float& z) {
    // Only a spot inside the square on both axes moves, and only along x: -14 becomes 16 and 14
    // becomes 44, still on the floor.
    if (std::abs(x) < 15 && std::abs(z) < 15) x += 30;
}

json Town(int civilians, int guards) {
    // The fixed seed repeats the town on every run. Walls are drawn first and civilians next, so
    // the single and the doubled town share their walls and their first 20 civilians; a new draw
    // placed earlier would shift everything after it.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-70, 70), len(3, 10), yaw(0, 180), side(-1, 1), reach(6, 20);
    json walls = json::array({Box("Floor", 0, -0.5f, 0, 160, 1, 160)});
    for (int i = 0; i < 90; ++i) {
        float x = pos(rng), z = pos(rng);
        AwayFromHero(x, z);
        walls.push_back(Box("Wall" + std::to_string(i), x, 1.5f, z, len(rng), 3, 0.5f, yaw(rng)));
    }
    json objects = json::array();
    // The walls and floor are children of the object with the NavMeshSurface. Its limit of 256
    // agents leaves room for the 100 characters of the doubled cast.
    objects.push_back(
        {{"name", "Town"},
         {"components",
          json::array({{{"type", "NavMeshSurface"},
                        {"bakeOnStart", true},
                        {"settings", {{"agentRadius", 0.35}, {"agentHeight", 1.8}, {"maxAgents", 256}}}}})},
         {"children", walls}});
    objects.push_back({{"prefab", "prefabs/SoundManager"}});
    objects.push_back({{"prefab", "prefabs/Hero"}, {"name", "Hero"}, {"position", {0, 0, 0}}});
    objects.push_back({{"name", "MainCamera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 2.2, -4.5}},
                       {"components", json::array({{{"type", "Camera"}}})}});
    // The override refers to the hero by object name, so it must match the name given to the
    // prefab above.
    objects.push_back({{"prefab", "prefabs/HUD"},
                       {"name", "HUD"},
                       {"override", {{"HUD", {{"mPlayerConroller", "Hero"}}}}}});
    for (int i = 0; i < civilians; ++i) {
        const std::string name = "Townsperson" + std::to_string(i);
        float x = pos(rng), z = pos(rng);
        AwayFromHero(x, z);
        // A civilian's route is a parent object with three points below it, and the override names
        // just the parent. Guards instead list their two points by name.
        json street = {{"name", name + "Street"}, {"children", json::array()}};
        for (int k = 0; k < 3; ++k)
            street["children"].push_back(Point(name + "P" + std::to_string(k), x + side(rng) * reach(rng),
                                               z + side(rng) * reach(rng)));
        objects.push_back(street);
        // Odd numbers are men and even ones women, so 20 civilians are ten of each.
        objects.push_back({{"prefab", i % 2 ? "prefabs/Civilian_Man" : "prefabs/Civilian_Woman"},
                           {"name", name},
                           {"position", {x, 0, z}},
                           {"override", {{"CivillionAI", {{"patrolWayPoints", name + "Street"}}}}}});
    }
    for (int i = 0; i < guards; ++i) {
        const std::string name = "Guard" + std::to_string(i);
        float x = pos(rng), z = pos(rng);
        AwayFromHero(x, z);
        // The first way point is the guard's own starting place; the second lies up to 20 m away
        // on each axis.
        objects.push_back(Point(name + "A", x, z));
        objects.push_back(Point(name + "B", x + side(rng) * reach(rng), z + side(rng) * reach(rng)));
        objects.push_back({{"prefab", "prefabs/Guard"},
                           {"name", name},
                           {"position", {x, 0, z}},
                           {"override",
                            {{"EnemyAI",
                              {{"patrolWayPoints", {name + "A", name + "B"}},
                               {"isDelayedRequired", true},
                               {"atTargetWaitTime", 1}}}}}});
    }
    return {{"objects", objects}};
}

// Adds no state of its own: it builds the town document and hands it to the base. Worlds alive at
// the same time are given different tags.
struct World : nb::bench::GameSceneWorld {
    World(int civilians, int guards, const std::string& tag)
        : GameSceneWorld("Town", Town(civilians, guards), "civilians-bench-" + tag, kWarmup, kDt) {}
};

void Quiet() {
    // A static initialiser runs once per process, so every benchmark can call this first. The last
    // argument of setenv is 0, which keeps an NB_ASSETS already set by the user.
    static const bool set = [] {
        setenv("NB_ASSETS", NB_BENCH_ASSETS, 0);
        nb::Log::SetStderrLevel(nb::LogLevel::Error);
        return true;
    }();
    (void)set;
}

void BM_CastFrame(benchmark::State& state) {
    Quiet();
    World world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), "frame");
    for (auto _ : state) world.engine->Frame(kDt);
}
BENCHMARK(BM_CastFrame)->Args({20, 30})->Unit(benchmark::kMillisecond);

void BM_CastDoubling(benchmark::State& state) {
    Quiet();
    // Both worlds are built before the loop, so neither loading nor baking is timed.
    World single(20, 30, "n");
    World doubled(40, 60, "2n");
    using Clock = std::chrono::steady_clock;
    double singleSeconds = 0, doubledSeconds = 0;
    for (auto _ : state) {
        // Each iteration steps both worlds back to back, so a slow spell of the machine tends to
        // hit both sums. The reported benchmark time is that of the two frames together.
        auto t0 = Clock::now();
        single.engine->Frame(kDt);
        auto t1 = Clock::now();
        doubled.engine->Frame(kDt);
        auto t2 = Clock::now();
        singleSeconds += std::chrono::duration<double>(t1 - t0).count();
        doubledSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["msN"] = 1e3 * singleSeconds / n;
    state.counters["ms2N"] = 1e3 * doubledSeconds / n;
    // A frame cost strictly proportional to the cast gives 2; a fixed share pulls it below, and
    // faster than linear growth pushes it above.
    state.counters["ratio"] = doubledSeconds / singleSeconds;
}
// A fixed count makes every run cover the same 10 s of game time in each world, whatever the
// machine's speed.
BENCHMARK(BM_CastDoubling)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
