/*
 * Bakes a navigation mesh from box colliders and drives agents over it, stepping a real engine by
 * fixed frames. The fixture builds the same yard for each test but leaves the bake to the test, so
 * behaviour without a mesh can be checked too. SetDestination plans the path at once, and the
 * engine's frames then move the agent's object along it. The expected distances follow from the
 * box sizes in SetUp, so changing the yard means working them out again.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace nb;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

/// A 30 x 30 m yard: a wall across the middle with gaps at both ends, and a closed pen.
class NavTest : public ::testing::Test {
  protected:
    Engine engine;
    Scene& scene() { return engine.activeScene(); }
    NavMeshSystem& nav() { return NavMeshSystem::Of(scene()); }
    GameObject* level = nullptr;

    // The position is the centre and the size is the full extent: the floor, 1 m thick and centred
    // at y = -0.5, has its top at y = 0, where the agents stand.
    BoxCollider* Box(const std::string& name, Vec3 pos, Vec3 size, GameObject* parent) {
        GameObject* go = scene().CreateObject(name, &parent->transform());
        go->transform().SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->SetSize(size);
        return b;
    }
    void SetUp() override {
        level = scene().CreateObject("Level");
        level->AddComponent<NavMeshSurface>();
        Box("Floor", {0, -0.5f, 0}, {30, 1, 30}, level);
        // Covers x from -10 to 10 and z from -0.3 to 0.3. The floor ends at x = -15 and 15, which
        // leaves a 5 m gap at each end.
        Box("Wall", {0, 1, 0}, {20, 2, 0.6f}, level);
        // Pen around (10, 0, 9): 4 walls, no door.
        Box("PenN", {10, 1, 13}, {8.6f, 2, 0.6f}, level);
        Box("PenS", {10, 1, 5}, {8.6f, 2, 0.6f}, level);
        Box("PenE", {14, 1, 9}, {0.6f, 2, 8.6f}, level);
        Box("PenW", {6, 1, 9}, {0.6f, 2, 8.6f}, level);
    }
    // The object is put in place before the component is added, so the agent starts from that
    // position.
    NavAgent* Agent(const std::string& name, Vec3 pos) {
        GameObject* go = scene().CreateObject(name);
        go->transform().SetPosition(pos);
        return go->AddComponent<NavAgent>();
    }
    /// Runs until the agent stops moving (or the time is up); false if a wall was crossed.
    bool Walk(NavAgent* a, float seconds, const BoxCollider* wall = nullptr) {
        // The loop runs its whole frame count even when the agent has arrived; only a hit on the
        // wall ends it early. The division is truncated, so 0.5 s may give 14 frames instead of
        // 15.
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            engine.Frame(kFrame);
            if (wall) {
                Bounds b = wall->bounds();
                // The point tested is half a metre above the feet, well inside the wall's height
                // of 0 to 2 m and not on its bottom face.
                if (b.Contains(a->transform().position() + Vec3{0, 0.5f, 0})) return false;
            }
        }
        return true;
    }
};

TEST_F(NavTest, agent_walks_around_a_wall_to_its_goal) {
    ASSERT_TRUE(nav().Bake());
    EXPECT_GT(nav().polygonCount(), 0);
    NavAgent* a = Agent("Guard", {0, 0, -5});
    a->speed = 3;
    ASSERT_TRUE(a->SetDestination({0, 0, 5}));
    EXPECT_TRUE(a->hasPath());
    const float planned = a->remainingDistance();
    // The straight line is 10 m. By way of the wall's end at x = 10 each half is about 11.2 m, so
    // some 22.4 m, and a little more for the agent's radius.
    EXPECT_GT(planned, 18) << "around the end of the wall, not through it";
    EXPECT_LT(planned, 25);
    const auto* wall = scene().Find("Wall")->GetComponent<BoxCollider>();
    // At 3 m/s, 15 s allow about 45 m, nearly twice the planned path.
    ASSERT_TRUE(Walk(a, 15, wall)) << "the agent passed through the wall";
    EXPECT_LT(glm::distance(a->transform().position(), Vec3{0, 0, 5}), 0.1f);
    EXPECT_NEAR(a->remainingDistance(), 0, 0.01f);
    EXPECT_LT(glm::length(a->velocity()), 0.01f);
    // Facing follows travel: it last walked roughly toward +z or along the wall.
    EXPECT_NE(a->transform().rotation(), kIdentity);
}

TEST_F(NavTest, stopping_distance_and_stop_hold_the_agent_short) {
    ASSERT_TRUE(nav().Bake());
    NavAgent* a = Agent("Guard", {-5, 0, -10});
    a->stoppingDistance = 1.5f;
    ASSERT_TRUE(a->SetDestination({5, 0, -10}));
    EXPECT_NEAR(a->remainingDistance(), 10, 0.05f) << "valid in the frame it is set";
    Walk(a, 8);
    EXPECT_NEAR(a->remainingDistance(), 1.5f, 0.2f);
    // The goal is at x = 5, so stopping 1.5 m short leaves the agent at x = 3.5.
    EXPECT_NEAR(a->transform().position().x, 3.5f, 0.2f);

    NavAgent* b = Agent("Civilian", {-5, 0, -12});
    ASSERT_TRUE(b->SetDestination({5, 0, -12}));
    Walk(b, 0.5f);
    b->Stop();
    // Gives the agent time to come to rest, so that the position held is not taken while it is
    // still slowing down.
    Walk(b, 2);
    const Vec3 held = b->transform().position();
    Walk(b, 1);
    EXPECT_LT(glm::distance(held, b->transform().position()), 0.01f);
    // Stop keeps the path, which is why Resume can carry on without a new SetDestination.
    EXPECT_TRUE(b->hasPath());
    b->Resume();
    Walk(b, 8);
    EXPECT_NEAR(b->transform().position().x, 5, 0.1f);
}

TEST_F(NavTest, unreachable_destination_goes_to_the_nearest_point_without_crossing_walls) {
    ASSERT_TRUE(nav().Bake());
    NavAgent* a = Agent("Guard", {10, 0, 1.5f});
    ASSERT_TRUE(a->SetDestination({10, 0, 9}));  // inside the closed pen
    EXPECT_TRUE(a->pathPartial());
    // These are the outer faces of the pen walls, with room above and below the feet, so stepping
    // into a wall counts as well as getting inside.
    const Bounds pen{{5.7f, -1, 4.7f}, {14.3f, 3, 13.3f}};
    for (int i = 0; i < 300; ++i) {
        engine.Frame(kFrame);
        ASSERT_FALSE(pen.Contains(a->transform().position())) << "walked into the closed pen at frame " << i;
    }
    // destination() gives the point the agent was really sent to, not the one asked for; otherwise
    // this would measure against the middle of the pen.
    EXPECT_LT(glm::distance(a->transform().position(), a->destination()), 0.1f)
        << "waits at the closest reachable point";
    // The pen's near face is 4.3 m from its centre; with the 0.4 m agent radius the closest point
    // is about 4.7 m away.
    EXPECT_LT(glm::distance(a->destination(), Vec3{10, 0, 9}), 6.0f);
}

TEST_F(NavTest, bad_requests_fail_cleanly_with_a_log_line) {
    LogCapture log;
    // Created before the bake on purpose: the first request must fail for want of a mesh, and the
    // bake must then pick this agent up.
    NavAgent* a = Agent("Early", {0, 0, -5});
    EXPECT_FALSE(a->SetDestination({0, 0, 5}));
    EXPECT_TRUE(log.Contains("no navigation mesh"));
    ASSERT_TRUE(nav().Bake());
    EXPECT_TRUE(a->isOnNavMesh()) << "agents waiting for a mesh are placed by the bake";
    // The floor reaches only 15 m from the centre, so there is no mesh near this point.
    EXPECT_FALSE(a->SetDestination({100, 0, 100}));
    EXPECT_TRUE(log.Contains("off the navigation mesh"));
    EXPECT_FALSE(a->Warp({0, 50, 0}));
    // Neither the refused destinations nor the failed warp may leave a path behind.
    EXPECT_FALSE(a->hasPath());

    NavAgent* lost = Agent("Lost", {200, 0, 0});
    engine.Frame(kFrame);
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_EQ(log.Count("NavAgent is not near the navigation mesh"), 1) << "said once, not every frame";
    EXPECT_FALSE(lost->SetDestination({0, 0, 0}));

    Engine empty;
    EXPECT_FALSE(NavMeshSystem::Of(empty.activeScene()).Bake());
    EXPECT_TRUE(log.Contains("no NavMeshSurface"));
}

TEST_F(NavTest, warp_disable_and_outside_moves) {
    ASSERT_TRUE(nav().Bake());
    NavAgent* a = Agent("Civilian", {-5, 0, -5});
    // Asked for half a metre above the floor, the agent is set down on the mesh.
    ASSERT_TRUE(a->Warp({5, 0.5f, -6}));
    EXPECT_NEAR(glm::distance(a->transform().position(), Vec3{5, 0, -6}), 0, 0.1f);
    ASSERT_TRUE(a->SetDestination({5, 0, -6}));
    EXPECT_EQ(a->remainingDistance(), 0) << "a zero-length path is complete at once";

    ASSERT_TRUE(a->SetDestination({-5, 0, -6}));
    a->SetEnabled(false);
    const Vec3 before = a->transform().position();
    Walk(a, 1);
    EXPECT_EQ(a->transform().position(), before) << "a disabled agent does not move its object";
    // Disabling drops the path, so an agent enabled again needs a new destination before it walks.
    EXPECT_FALSE(a->hasPath());
    a->SetEnabled(true);

    // Root motion pushing the object into the wall: the agent slides along the mesh instead.
    a->Warp({0, 0, -2});
    // 30 pushes of 0.1 m would carry the object from z = -2 to z = 1, right through the wall. It
    // must stay short of -0.7: the wall's face at -0.3 less the 0.4 m radius.
    for (int i = 0; i < 30; ++i) {
        a->transform().SetPosition(a->transform().position() + Vec3{0, 0, 0.1f});
        engine.Frame(kFrame);
    }
    EXPECT_LT(a->transform().position().z, -0.3f - 0.4f) << "held off the wall by the agent radius";
}

TEST_F(NavTest, an_object_carried_off_the_mesh_logs_one_warning_until_it_is_back) {
    ASSERT_TRUE(nav().Bake());
    NavAgent* a = Agent("Faller", {-5, 0, -5});
    // One frame on the mesh first, so that what follows is a fall from it and not an agent that
    // never found a mesh.
    engine.Frame(kFrame);
    ASSERT_TRUE(a->isOnNavMesh());
    LogCapture log;
    // Physics drops the object far below the yard: each frame's move is a warp that fails.
    for (int i = 0; i < 20; ++i) {
        a->transform().SetPosition({-5, -10.0f - static_cast<float>(i) * 3, -5});
        engine.Frame(kFrame);
    }
    // The height changes every frame, from -10 down to -67, so each frame is a fresh failed move
    // that could log again.
    EXPECT_EQ(log.Count("is off the navigation mesh"), 1) << "said once for the whole fall";
    // Back on the yard, then off again: a new fall is worth a new line.
    a->transform().SetPosition({5, 0, -6});
    engine.Frame(kFrame);
    for (int i = 0; i < 5; ++i) {
        a->transform().SetPosition({5, -20.0f - static_cast<float>(i) * 3, -6});
        engine.Frame(kFrame);
    }
    // The capture still holds the line from the first fall, so the second fall of five frames adds
    // exactly one.
    EXPECT_EQ(log.Count("is off the navigation mesh"), 2);
}

TEST_F(NavTest, door_area_switched_off_blocks_the_way) {
    // Close both gaps with door volumes in area 2.
    for (float x : {-12.5f, 12.5f}) {
        // Each door is 5 m wide around x = 12.5 or -12.5 and so fills its gap exactly; a narrower
        // one would leave a way past.
        BoxCollider* door = Box("Door", {x, 1, 0}, {5, 2, 1}, level);
        door->SetIsTrigger(true);
        door->gameObject().AddComponent<NavMeshModifier>()->area = 2;
    }
    ASSERT_TRUE(nav().Bake());
    NavAgent* a = Agent("Guard", {0, 0, -5});
    nav().SetAreaEnabled(2, false);
    EXPECT_FALSE(nav().IsAreaEnabled(2));
    ASSERT_TRUE(a->SetDestination({0, 0, 5}));
    EXPECT_TRUE(a->pathPartial()) << "locked doors";
    // Areas are switched on and off without another bake. The destination is set again so that the
    // path is planned under the new state.
    nav().SetAreaEnabled(2, true);
    ASSERT_TRUE(a->SetDestination({0, 0, 5}));
    EXPECT_FALSE(a->pathPartial());
    // Clears bit 2 of the mask. The area itself stays enabled, so only this agent is kept out.
    a->areaMask = kAllNavAreas & ~(1 << 2);  // this agent may not use doors
    ASSERT_TRUE(a->SetDestination({0, 0, 5}));
    EXPECT_TRUE(a->pathPartial());

    std::vector<Vec3> corners;
    EXPECT_TRUE(nav().CalculatePath({0, 0, -5}, {0, 0, 5}, corners));
    // A straight line would have two corners; going round the wall needs at least one bend between
    // start and goal.
    EXPECT_GE(corners.size(), 3u);
    Vec3 onMesh;
    // The search reaches 2 m: a point 1 m above the floor finds it, one 10 m above does not.
    EXPECT_TRUE(nav().SamplePosition({3, 1, 3}, 2, onMesh));
    EXPECT_NEAR(onMesh.y, 0, 0.25f);
    EXPECT_FALSE(nav().SamplePosition({3, 10, 3}, 2, onMesh));
}

TEST_F(NavTest, agent_moves_an_object_that_carries_a_dynamic_body) {
    ASSERT_TRUE(nav().Bake());
    NavAgent* a = Agent("Guard", {-5, 0, -8});
    auto* box = a->gameObject().AddComponent<BoxCollider>();
    // Centred 1 m up and 2 m tall, the box has its bottom at the object's origin, so a body
    // resting on the floor has y near 0.
    box->SetCenter({0, 1, 0});
    box->SetSize({0.6f, 2, 0.6f});
    auto* body = a->gameObject().AddComponent<Rigidbody>();
    body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    ASSERT_TRUE(a->SetDestination({5, 0, -8}));
    Walk(a, 6);
    EXPECT_LT(glm::distance(a->transform().position(), Vec3{5, 0, -8}), 0.1f);
    EXPECT_NEAR(body->position().y, 0, 0.1f) << "standing on the floor, neither sunk nor lifted";
    // Kinematic and agent off (a guard at the player): the body stays put.
    a->SetEnabled(false);
    body->SetIsKinematic(true);
    Walk(a, 1);
    EXPECT_LT(glm::distance(a->transform().position(), Vec3{5, 0, -8}), 0.1f);
}

TEST_F(NavTest, scene_files_can_name_every_nav_class_and_field) {
    // A registry of its own, filled by RegisterNavTypes alone, so a name missing there cannot be
    // supplied by another registration.
    TypeRegistry types;
    RegisterNavTypes(types);
    const TypeInfo* agent = types.Find("NavAgent");
    ASSERT_NE(agent, nullptr);
    // The names are looked up as text, so renaming a registered field fails here, and the message
    // says which one.
    for (const char* f : {"speed", "acceleration", "angularSpeed", "stoppingDistance", "radius", "height",
                          "updatePosition", "updateRotation", "areaMask"})
        EXPECT_NE(agent->FindField(f), nullptr) << f;
    ASSERT_NE(types.Find("NavMeshSurface"), nullptr);
    EXPECT_NE(types.Find("NavMeshSurface")->FindField("settings"), nullptr);
    EXPECT_NE(types.Find("NavMeshSurface")->FindMethod("Bake"), nullptr);
    ASSERT_NE(types.Find("NavMeshModifier"), nullptr);
    EXPECT_NE(types.Find("NavMeshModifier")->FindField("area"), nullptr);
}

}  // namespace
