// Our physics wrapper against raw Bullet doing the same work: 300 boxes dropped in a block onto
// the ground and stepped 200 times (falling, piling up, settling), poses read back each step.
// Compare BM_Wrapper300 with BM_RawBullet300 in one run; the ratio is our overhead.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace {

// Both benchmarks take their crate positions from Slot and run the same number of steps of the
// same length, so the two differ only in the code that does the stepping. Each iteration builds a
// new world and destroys it with the timer paused, because a world that has settled would be
// cheaper to step than one still falling.
constexpr int kBodies = 300;
constexpr int kSteps = 200;
constexpr float kDt = 0.02f;

// For example, i = 257 is column 7, row 5 of the third layer, at x = 3.5, y = 5, z = 0.5.
nb::Vec3 Slot(int i) {
    // 10 x 10 per layer, 1.5 m apart, three layers starting 2 m up.
    return {static_cast<float>(i % 10) * 1.5f - 7, 2.0f + static_cast<float>(i / 100) * 1.5f,
            static_cast<float>((i / 10) % 10) * 1.5f - 7};
}

void BM_Wrapper300(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<nb::Engine>();
        nb::Scene& scene = engine->activeScene();
        nb::GameObject* ground = scene.CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<nb::BoxCollider>()->SetSize({60, 1, 60});
        for (int i = 0; i < kBodies; ++i) {
            nb::GameObject* go = scene.CreateObject("Crate");
            go->transform().SetPosition(Slot(i));
            go->AddComponent<nb::BoxCollider>();
            go->AddComponent<nb::Rigidbody>();
        }
        nb::PhysicsWorld& world = nb::PhysicsWorld::Of(scene);
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s) {
            world.FixedStep(kDt);
            world.AfterFixedStep();
        }
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_Wrapper300)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// The same world built straight on Bullet with the settings our wrapper uses.
struct RawWorld {
    // Order matters: the world keeps pointers to the members above it, so they must be built
    // before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet takes half extents, so this is the 60 x 1 x 60 ground of the wrapper's scene.
    btBoxShape groundShape{btVector3(30, 0.5f, 30)};
    btBoxShape crateShape{btVector3(0.5f, 0.5f, 0.5f)};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> poses;

    RawWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.forceActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(&ground);
        crateShape.setMargin(0.04f);
        btVector3 inertia;
        crateShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBodies; ++i) {
            const nb::Vec3 p = Slot(i);
            // No motion state is given, so the start pose goes in through the info and later poses
            // are read from the body itself.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &crateShape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            auto body = std::make_unique<btRigidBody>(info);
            body->setSleepingThresholds(0.1f, 0.1f);
            // Bullet scales angular velocity by (1 - damping)^dt each step. This value turns that
            // into 1 / (1 + 0.05 * dt), which is 1 / 1.001 for a 0.02 s step.
            body->setDamping(0, 1 - std::pow(1 + 0.05f * kDt, -1 / kDt));
            // Swept tests start once a body moves more than 0.5 m in one step, or 25 m/s here. The
            // 0.4 m sphere fits inside the crate's 0.5 m half extent.
            body->setCcdMotionThreshold(0.5f);
            body->setCcdSweptSphereRadius(0.4f);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        poses.resize(bodies.size());
    }
    // The bodies are destroyed before the world, being declared after it, so they are taken out
    // first; otherwise the world would be left with dangling pointers.
    ~RawWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
};

void BM_RawBullet300(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto raw = std::make_unique<RawWorld>();
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s) {
            // With zero substeps Bullet advances by exactly kDt in one step instead of
            // accumulating time.
            raw->world.stepSimulation(kDt, 0, kDt);
            // A sleeping body has not moved, so its last copied pose still holds.
            for (std::size_t i = 0; i < raw->bodies.size(); ++i)
                if (raw->bodies[i]->isActive()) raw->poses[i] = raw->bodies[i]->getWorldTransform();
        }
        benchmark::DoNotOptimize(raw->poses.data());
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_RawBullet300)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
