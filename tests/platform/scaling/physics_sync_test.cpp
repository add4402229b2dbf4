// Casts see every collider where its transform is now, however it got there this frame, and a
// body moved before a step starts the step from there.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace nb;

namespace {

// One row of the table. The function that build returns runs later, after the world has stepped,
// so it captures object pointers by value and relies on the scene still owning those objects.
struct MoveCase {
    const char* name;
    /// Builds the thing to hit at x = 0 and returns the function that moves it to x = 10.
    std::function<std::function<void()>(Scene&)> build;
};

// A box collider left at its default size, centred on its object. Its top face is half a unit
// above the centre, which is where the 0.5 in hits() comes from.
GameObject* Crate(Scene& scene, const std::string& name, Transform* parent = nullptr) {
    GameObject* go = scene.CreateObject(name, parent);
    go->AddComponent<BoxCollider>();
    return go;
}

// Each row changes the collider's world pose by a different route (own transform, an ancestor's,
// the body's setter), because a sync that follows only one of them would pass some rows and fail
// others.
TEST(PhysicsSync, casts_see_a_collider_moved_this_frame) {
    const MoveCase cases[] = {
        {"static collider, its transform written",
         [](Scene& s) {
             GameObject* go = Crate(s, "Static");
             return std::function<void()>([go] { go->transform().SetPosition({10, 0, 0}); });
         }},
        {"static collider, its parent written",
         [](Scene& s) {
             GameObject* holder = s.CreateObject("Holder");
             Crate(s, "Child", &holder->transform());
             return std::function<void()>([holder] { holder->transform().SetPosition({10, 0, 0}); });
         }},
        {"kinematic body, Rigidbody::SetPosition",
         [](Scene& s) {
             GameObject* go = Crate(s, "Kinematic");
             auto* rb = go->AddComponent<Rigidbody>();
             rb->SetIsKinematic(true);
             return std::function<void()>([rb] { rb->SetPosition({10, 0, 0}); });
         }},
        {"dynamic body, its transform written",
         [](Scene& s) {
             GameObject* go = Crate(s, "Dynamic");
             // Gravity is off so the crate stays put during the frame before the move. Under
             // earthlike gravity one 0.02 s step would drop it by about 0.004, more than the 1e-3
             // that hits() allows.
             go->AddComponent<Rigidbody>()->SetUseGravity(false);
             return std::function<void()>([go] { go->transform().SetPosition({10, 0, 0}); });
         }},
        {"collider on a child of a body, the child written",
         [](Scene& s) {
             GameObject* body = s.CreateObject("Body");
             body->AddComponent<Rigidbody>()->SetIsKinematic(true);
             body->AddComponent<SphereCollider>()->SetRadius(0.1f);
             body->transform().SetPosition({20, 5, 0});  // out of the rays' way
             GameObject* part = Crate(s, "Part", &body->transform());
             // SetPosition takes world coordinates, so the part lands at the origin although its
             // parent stands at (20, 5, 0). It must start there to pass the same checks as the
             // other rows.
             part->transform().SetPosition({0, 0, 0});
             return std::function<void()>([part] { part->transform().SetPosition({10, 0, 0}); });
         }},
        {"trigger riding a body, the body's parent written",
         [](Scene& s) {
             GameObject* holder = s.CreateObject("Holder");
             GameObject* go = Crate(s, "Trigger", &holder->transform());
             // Triggers count as hits here only because the queries below pass
             // QueryTriggerInteraction::Collide.
             go->GetComponent<BoxCollider>()->SetIsTrigger(true);
             go->AddComponent<Rigidbody>()->SetIsKinematic(true);
             return std::function<void()>([holder] { holder->transform().SetPosition({10, 0, 0}); });
         }},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row keeps the colliders of earlier rows out of the rays' way.
        Engine engine;
        Scene& scene = engine.activeScene();
        const std::function<void()> move = c.build(scene);
        PhysicsWorld& world = PhysicsWorld::Of(scene);
        // One step with the object at x = 0, so the physics world already holds the old pose and
        // the move has to replace it instead of being the first pose it sees.
        engine.Frame(0.02f);
        // Casts straight down from y = 10 and accepts only a hit within 1e-3 of (x, 0.5), the
        // crate's top. The hit is read after Raycast returns true, so the order of the && operands
        // matters.
        const auto hits = [&](float x) {
            RaycastHit hit;
            return world.Raycast({x, 10, 0}, {0, -1, 0}, hit, 20, LayerMask{},
                                 QueryTriggerInteraction::Collide) &&
                   std::abs(hit.point.x - x) < 1e-3f && std::abs(hit.point.y - 0.5f) < 1e-3f;
        };
        // Starting conditions: without them a row whose collider never stood at x = 0 could still
        // pass the checks after the move.
        ASSERT_TRUE(hits(0));
        ASSERT_FALSE(hits(10));
        // Every pose read (cached clean), then a move with no step after it.
        for (GameObject* g : scene.AllObjects()) (void)g->transform().position();
        move();
        EXPECT_FALSE(hits(0));
        EXPECT_TRUE(hits(10));
        // And again: a second move before anything steps is seen too.
        for (GameObject* r : scene.roots()) r->transform().Translate({0, 0, 3}, Space::World);
        // Translating the roots by 3 in z carries children along too, so in each row the crate is
        // now at (10, 0, 3): the line at z = 3 meets it and the ray at z = 0 misses.
        EXPECT_TRUE(world.Linecast({10, 10, 3}, {10, -10, 3}, LayerMask{}, QueryTriggerInteraction::Collide));
        EXPECT_FALSE(hits(10));
    }
}

TEST(PhysicsSync, a_body_teleported_before_a_step_falls_from_its_new_place) {
    Engine engine;
    Scene& scene = engine.activeScene();
    GameObject* ground = Crate(scene, "Ground");
    // The ground's top is at y = 0.5, so a ball of radius 0.5 rests with its centre at 1.0. The
    // width of 40 keeps ground under the ball at x = 5 as well.
    ground->GetComponent<BoxCollider>()->SetSize({40, 1, 40});
    GameObject* ball = scene.CreateObject("Ball");
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    ball->AddComponent<Rigidbody>();
    ball->transform().SetPosition({0, 1.2f, 0});
    // Fifty frames of 0.02 s give one second to fall the 0.2 units from 1.2 and settle.
    for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);  // resting on the ground
    ball->transform().SetPosition({5, 3, 0});
    engine.Frame(0.02f);
    EXPECT_NEAR(ball->transform().position().x, 5, 1e-3f);
    // After a single step the ball must be just below 3: near 1.0 would mean the step began from
    // the old resting place, and exactly 3 would mean that gravity had not acted.
    EXPECT_GT(ball->transform().position().y, 2.9f);
    EXPECT_LT(ball->transform().position().y, 3.0f);
}

TEST(PhysicsSync, an_object_kept_across_scene_loads_keeps_its_collider_in_the_persistent_world) {
    Engine engine;
    GameObject* go = Crate(engine.activeScene(), "Kept");
    // The collider has to be in the active scene's world before the object changes scenes,
    // otherwise there would be nothing to hand over.
    engine.Frame(0.02f);
    engine.DontDestroyOnLoad(go);
    go->transform().SetPosition({2, 0, 0});
    // The world it left hands it over at its next sync; the one it joined sees it moved.
    EXPECT_FALSE(PhysicsWorld::Of(engine.activeScene()).Raycast({2, 10, 0}, {0, -1, 0}, 20));
    PhysicsWorld& kept = PhysicsWorld::Of(engine.persistentScene());
    EXPECT_TRUE(kept.Raycast({2, 10, 0}, {0, -1, 0}, 20));
    // A count of one shows that the collider was neither lost nor registered twice on its way
    // between the worlds.
    EXPECT_EQ(kept.ColliderCount(), 1u);
}

}  // namespace
