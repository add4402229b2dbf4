// Navigation costs on a 200 m x 200 m level with 300 boxes:
//   BM_Bake200m          navmesh bake from the level's colliders (target: well under 1 s)
//   BM_Agents50          50 NavAgents walking across it, 100 frames, through our wrapper
//   BM_RawCrowd50        the same 50 agents on a bare dtCrowd over the same navmesh
// Compare the last two in one run; the ratio is our overhead. Both are timed while walking:
// 60 untimed frames first let the raw crowd's queued path searches finish (ours plan at once).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/core.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

namespace {

constexpr int kAgents = 50;
constexpr int kFrames = 100;
constexpr int kWarmup = 60;
constexpr float kFrame = 1.0f / 30.0f;

/// The level fixture: a floor and 300 boxes of assorted sizes, always the same.
void BuildLevel(nb::Scene& scene) {
    nb::GameObject* level = scene.CreateObject("Level");
    level->AddComponent<nb::NavMeshSurface>();
    nb::GameObject* floor = scene.CreateObject("Floor", &level->transform());
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<nb::BoxCollider>()->SetSize({200, 1, 200});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-95, 95), width(1, 6), tall(0.5f, 4);
    for (int i = 0; i < 300; ++i) {
        nb::GameObject* go = scene.CreateObject("Box", &level->transform());
        const nb::Vec3 size{width(rng), tall(rng), width(rng)};
        go->transform().SetPosition({pos(rng), size.y * 0.5f, pos(rng)});
        go->transform().SetRotation(nb::Euler(0, pos(rng), 0));
        go->AddComponent<nb::BoxCollider>()->SetSize(size);
    }
}

struct Trip {
    nb::Vec3 from, to;
};

/// Start and goal pairs on the mesh, far apart, always the same.
std::vector<Trip> Trips(nb::NavMeshSystem& nav) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-90, 90);
    std::vector<Trip> trips;
    while (static_cast<int>(trips.size()) < kAgents) {
        nb::Vec3 a, b;
        if (!nav.SamplePosition({pos(rng), 0, pos(rng)}, 2, a) ||
            !nav.SamplePosition({pos(rng), 0, pos(rng)}, 2, b))
            continue;
        if (glm::distance(a, b) > 60) trips.push_back({a, b});
    }
    return trips;
}

void BM_Bake200m(benchmark::State& state) {
    nb::Engine engine;
    BuildLevel(engine.activeScene());
    nb::NavMeshSystem& nav = nb::NavMeshSystem::Of(engine.activeScene());
    for (auto _ : state) benchmark::DoNotOptimize(nav.Bake());
    state.counters["polygons"] = nav.polygonCount();
    state.counters["tiles"] = nav.tileCount();
}
BENCHMARK(BM_Bake200m)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Agents50(benchmark::State& state) {
    nb::Engine engine;
    BuildLevel(engine.activeScene());
    nb::NavMeshSystem& nav = nb::NavMeshSystem::Of(engine.activeScene());
    nav.Bake();
    const auto trips = Trips(nav);
    std::vector<nb::NavAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        nb::GameObject* go = engine.activeScene().CreateObject("Agent");
        go->transform().SetPosition(trips[static_cast<std::size_t>(i)].from);
        agents.push_back(go->AddComponent<nb::NavAgent>());
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kAgents; ++i) {
            const Trip& t = trips[static_cast<std::size_t>(i)];
            agents[static_cast<std::size_t>(i)]->Warp(t.from);
            agents[static_cast<std::size_t>(i)]->SetDestination(t.to);
        }
        for (int f = 0; f < kWarmup; ++f) nav.Animate(kFrame);
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) nav.Animate(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_Agents50)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RawCrowd50(benchmark::State& state) {
    nb::Engine engine;
    BuildLevel(engine.activeScene());
    nb::NavMeshSystem& nav = nb::NavMeshSystem::Of(engine.activeScene());
    nav.Bake();
    const auto trips = Trips(nav);
    // A crowd of its own over the same mesh, with the agent settings NavAgent uses.
    const dtNavMesh* mesh = nav.crowd()->getNavMeshQuery()->getAttachedNavMesh();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(128, 1.0f, const_cast<dtNavMesh*>(mesh));
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2;
    params.maxAcceleration = 8;
    params.maxSpeed = 3.5f;
    params.collisionQueryRange = 6;
    params.pathOptimizationRange = 15;
    params.updateFlags = nb::kNavAgentUpdateFlags;
    const float extents[3] = {2, 4, 2};
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh, 4096);
    std::vector<float> positions(kAgents * 3);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < crowd->getAgentCount(); ++i)
            if (crowd->getAgent(i)->active) crowd->removeAgent(i);
        for (const Trip& t : trips) crowd->addAgent(&t.from.x, &params);
        for (int i = 0; i < kAgents; ++i) {
            dtPolyRef ref = 0;
            float p[3];
            query->findNearestPoly(&trips[static_cast<std::size_t>(i)].to.x, extents, crowd->getFilter(0),
                                   &ref, p);
            crowd->requestMoveTarget(i, ref, p);
        }
        for (int f = 0; f < kWarmup; ++f) crowd->update(kFrame, nullptr);
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) {
            crowd->update(kFrame, nullptr);
            for (int i = 0; i < kAgents; ++i) {
                const float* np = crowd->getAgent(i)->npos;
                positions[static_cast<std::size_t>(i) * 3] = np[0];
                positions[static_cast<std::size_t>(i) * 3 + 1] = np[1];
                positions[static_cast<std::size_t>(i) * 3 + 2] = np[2];
            }
        }
        benchmark::DoNotOptimize(positions.data());
    }
    dtFreeNavMeshQuery(query);
    dtFreeCrowd(crowd);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RawCrowd50)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
