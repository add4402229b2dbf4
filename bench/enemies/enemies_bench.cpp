// Guards in a 200 m x 200 m level with 120 walls, the hero at its centre, headless:
//   BM_GuardFrame/30/10      one frame with 30 guards patrolling and 10 chasing the hero
//   BM_GuardDoubling         30 and then 60 patrolling guards (plus 10 chasing), two worlds
//                            stepped side by side in one run; "ratio" is the cost of a 60-guard
//                            frame over a 30-guard one (goal: at most 2.1)
// The hero is shielded so the chasers' blows never end the level.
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
constexpr int kWarmup = 120;

json Box(const std::string& name, float x, float y, float z, float sx, float sy, float sz, float yaw = 0) {
    return {{"name", name},
            {"position", {x, y, z}},
            {"rotation", {0, yaw, 0}},
            {"scale", {sx, sy, sz}},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}})}};
}

/// The level, its guards (each patrol a pair of way points 10 to 30 m apart) and the hero.
json Level(int patrolling, int chasing) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-90, 90), len(3, 12), yaw(0, 180);
    json walls = json::array({Box("Floor", 0, -0.5f, 0, 200, 1, 200)});
    for (int i = 0; i < 120; ++i) {
        float x = pos(rng), z = pos(rng);
        if (std::abs(x) < 12 && std::abs(z) < 12) x += 25;  // keep the hero's square open
        walls.push_back(Box("Wall" + std::to_string(i), x, 1.5f, z, len(rng), 3, 0.5f, yaw(rng)));
    }
    json objects = json::array();
    objects.push_back(
        {{"name", "Level"},
         {"components",
          json::array({{{"type", "NavMeshSurface"},
                        {"bakeOnStart", true},
                        {"settings", {{"agentRadius", 0.35}, {"agentHeight", 1.8}, {"maxAgents", 128}}}}})},
         {"children", walls}});
    objects.push_back({{"prefab", "prefabs/Hero"}, {"name", "Hero"}, {"position", {0, 0, 0}}});
    objects.push_back({{"name", "MainCamera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 2.2, -4.5}},
                       {"components", json::array({{{"type", "Camera"}}})}});
    objects.push_back({{"prefab", "prefabs/HUD"},
                       {"name", "HUD"},
                       {"override", {{"HUD", {{"mPlayerConroller", "Hero"}}}}}});
    std::uniform_real_distribution<float> side(-1, 1), reach(10, 30);
    for (int i = 0; i < patrolling + chasing; ++i) {
        const bool chases = i < chasing;
        const std::string name = (chases ? "Chaser" : "Patrol") + std::to_string(i);
        // Patrols keep well away from the hero; chasers start 15 to 25 m out.
        float x = pos(rng), z = pos(rng);
        if (!chases && std::abs(x) < 20 && std::abs(z) < 20) x += 40;
        if (chases) {
            const float a = static_cast<float>(i) * 0.63f, r = 15 + static_cast<float>(i);
            x = r * std::cos(a);
            z = r * std::sin(a);
        }
        const float ex = x + side(rng) * reach(rng), ez = z + side(rng) * reach(rng);
        objects.push_back({{"name", name + "A"}, {"position", {x, 0, z}}});
        objects.push_back({{"name", name + "B"}, {"position", {ex, 0, ez}}});
        json fields = {{"patrolWayPoints", {name + "A", name + "B"}},
                       {"isDelayedRequired", true},
                       {"atTargetWaitTime", 1}};
        if (chases) fields["isAlwaysTracking"] = true;
        objects.push_back({{"prefab", "prefabs/Guard"},
                           {"name", name},
                           {"position", {x, 0, z}},
                           {"override", {{"EnemyAI", fields}}}});
    }
    return {{"objects", objects}};
}

struct World : nb::bench::GameSceneWorld {
    World(int patrolling, int chasing, const std::string& tag)
        : GameSceneWorld("GuardLevel", Level(patrolling, chasing), "enemies-bench-" + tag, kWarmup, kDt,
                         [] { GameConstants::isShieldVisible = true; }) {}
};

void Quiet() {
    static const bool set = [] {
        setenv("NB_ASSETS", NB_BENCH_ASSETS, 0);
        nb::Log::SetStderrLevel(nb::LogLevel::Error);
        return true;
    }();
    (void)set;
}

void BM_GuardFrame(benchmark::State& state) {
    Quiet();
    World world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), "frame");
    for (auto _ : state) world.engine->Frame(kDt);
    GameConstants::isShieldVisible = false;
}
BENCHMARK(BM_GuardFrame)->Args({30, 10})->Unit(benchmark::kMillisecond);

void BM_GuardDoubling(benchmark::State& state) {
    Quiet();
    World small(30, 10, "30");
    World large(60, 10, "60");
    using Clock = std::chrono::steady_clock;
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        small.engine->Frame(kDt);
        auto t1 = Clock::now();
        large.engine->Frame(kDt);
        auto t2 = Clock::now();
        smallSeconds += std::chrono::duration<double>(t1 - t0).count();
        largeSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms30"] = 1e3 * smallSeconds / n;
    state.counters["ms60"] = 1e3 * largeSeconds / n;
    state.counters["ratio"] = largeSeconds / smallSeconds;
    GameConstants::isShieldVisible = false;
}
BENCHMARK(BM_GuardDoubling)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
