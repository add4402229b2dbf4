/*
 * Checks rigid bodies, colliders and joints by running small scenes and comparing the outcome with
 * hand-worked physics. Shapes and bodies are set up through the shared fixture, the engine is
 * stepped, and positions or velocities are read from the body or its transform. Writes to a
 * transform reach the simulation with the next frame, so most tests alternate between changing and
 * stepping. The last test needs no simulation and checks the names that scene files use.
 */
#include "physics_fixture.h"

using namespace nb;
using namespace nbtest;

namespace {

TEST_F(PhysicsTest, falling_body_comes_to_rest_on_a_box) {
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* rb = BoxBody("Crate", {0, 5, 0});
    Run(200);
    // The ground's top is at y = 0, so a crate 1 m high rests with its centre at 0.5.
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(rb->speed(), 0.05f);
    Run(150);
    EXPECT_TRUE(rb->IsSleeping()) << "a resting body goes to sleep";
    rb->AddForce({0, 500, 0}, ForceMode::Impulse);
    // The impulse has to wake the body at once, before any further step.
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsTest, static_triangle_mesh_holds_a_body) {
    GameObject* floor = Object("Floor", {0, 1, 0});
    floor->transform().SetLocalScale({2, 1, 2});
    auto* mesh = floor->AddComponent<MeshCollider>();
    // Two triangles form a 10 m square. The index order makes them face up: for 0, 2, 1 the edges
    // (10, 0, 10) and (10, 0, 0) have the cross product (0, 100, 0).
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    // The scale of 2 stretches the square from 5 to 10 m each way, so a ball at x = z = 8 lands on
    // it. It should rest at the floor's 1 plus its radius of 0.5.
    Rigidbody* ball = SphereBody("Ball", {8, 4, 8});  // inside the floor only because of its scale
    Run(150);
    EXPECT_NEAR(ball->position().y, 1.5f, 0.03f);
}

TEST_F(PhysicsTest, broken_mesh_is_refused_with_a_log_line) {
    LogCapture log;
    GameObject* go = Object("Broken");
    auto* mesh = go->AddComponent<MeshCollider>();
    // Index 7 points past the two vertices, so the mesh is refused as a whole.
    mesh->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
    EXPECT_TRUE(log.Contains("MeshCollider mesh refused"));
    EXPECT_FALSE(mesh->IsValid());
    Rigidbody* ball = SphereBody("Ball", {0, 1, 0});
    Run(10);
    EXPECT_LT(ball->position().y, 1) << "nothing to stand on";
}

TEST_F(PhysicsTest, kinematic_body_follows_its_transform_and_pushes_dynamic_ones) {
    StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    // The pusher is 4 m deep against the crate's 1 m, so the crate can't easily slip off to the
    // side.
    Rigidbody* pusher = BoxBody("Pusher", {-3, 1, 0}, {1, 2, 4});
    pusher->SetIsKinematic(true);
    Rigidbody* crate = BoxBody("Crate", {0, 0.5f, 0});
    Run(5);
    for (int i = 0; i < 100; ++i) {
        // 100 moves of 0.05 m take the pusher from -3 to 2. Its front face meets the crate after 2
        // m and ends at 2.5.
        pusher->transform().SetPosition(pusher->transform().position() + Vec3{0.05f, 0, 0});
        engine.Frame(kStep);
    }
    EXPECT_NEAR(pusher->position().x, 2, 1e-4f) << "nothing moves a kinematic body";
    EXPECT_GT(crate->position().x, 2.4f) << "the crate was pushed ahead";
}

TEST_F(PhysicsTest, writing_a_dynamic_body_transform_teleports_it) {
    Rigidbody* rb = SphereBody("Ball", {0, 10, 0});
    Run(10);
    // Taken before the move, because the expected height depends on the speed the ball already
    // had.
    const float vy = rb->velocity().y;
    rb->transform().SetPosition({5, 20, 0});
    engine.Frame(kStep);
    EXPECT_NEAR(rb->position().x, 5, 1e-4f);
    // Gravity is added to the velocity first and the new velocity then moves the body, hence the
    // extra 9.81 * kStep inside the brackets.
    EXPECT_NEAR(rb->position().y, 20 + (vy - 9.81f * kStep) * kStep, 0.01f) << "velocity is kept";
    rb->SetPosition({-5, 3, 0});
    // Setting the position on the body itself shows at once, without a frame in between.
    EXPECT_NEAR(rb->position().x, -5, 1e-4f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    // Speed along +x for a push of 10: a force gives 10 / mass * kStep, an impulse 10 / mass, and
    // the two modes that ignore mass leave out the division.
    float expectSpeedAfterOneStep;
};

TEST_F(PhysicsTest, force_modes_scale_by_mass_and_time_as_documented) {
    // A push of 10 along +x on a body without gravity or drag.
    const ForceCase cases[] = {
        {"force on 2 kg", ForceMode::Force, 2, 10.0f / 2 * kStep},
        {"acceleration ignores mass", ForceMode::Acceleration, 2, 10.0f * kStep},
        {"impulse on 2 kg", ForceMode::Impulse, 2, 5},
        {"velocity change ignores mass", ForceMode::VelocityChange, 4, 10},
    };
    float x = 0;
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* rb = SphereBody(c.name, {x, 0, 0});
        // Keeps the bodies 10 m apart so that they can't touch.
        x += 10;
        rb->SetUseGravity(false);
        rb->SetMass(c.mass);
        rb->AddForce({10, 0, 0}, c.mode);
        engine.Frame(kStep);
        EXPECT_NEAR(rb->velocity().x, c.expectSpeedAfterOneStep, 1e-3f);
        engine.Frame(kStep);
        // Without gravity or drag the speed must stay the same; a force that was not cleared after
        // its step would add to it again.
        EXPECT_NEAR(rb->velocity().x, c.expectSpeedAfterOneStep, 1e-3f) << "forces last one step";
        engine.Destroy(&rb->gameObject());
    }
}

TEST_F(PhysicsTest, relative_force_follows_the_body_axes_and_drag_slows_it) {
    Rigidbody* rb = SphereBody("Arrow", {});
    rb->SetUseGravity(false);
    rb->transform().SetRotation(Euler(0, 90, 0));  // forward is now +x
    for (int i = 0; i < 10; ++i) {
        rb->AddRelativeForce({0, 0, 1}, ForceMode::Force);
        engine.Frame(kStep);
    }
    // Ten steps with a force of 1 on a mass of 1 add up to 10 * kStep.
    EXPECT_NEAR(rb->velocity().x, 10 * kStep, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 0, 1e-4f);

    rb->SetVelocity({10, 0, 0});
    rb->SetDrag(1.4f);
    engine.Frame(kStep);
    // Drag divides the speed by 1 + drag * step, rather than subtracting a share of it.
    EXPECT_NEAR(rb->velocity().x, 10 / (1 + 1.4f * kStep), 0.01f);
}

TEST_F(PhysicsTest, gravity_switch_and_frozen_rotation) {
    StaticBox("Ramp", {0, 0, 0}, {10, 1, 10})->transform().SetRotation(Euler(0, 0, 30));
    Rigidbody* hero = BoxBody("Hero", {0, 3, 0});
    // The ramp is tilted by 30 degrees, so without this the box would turn to lie flat on it.
    hero->SetConstraints(RigidbodyConstraints::FreezeRotation);
    EXPECT_TRUE(hero->freezeRotation());
    Rigidbody* floater = SphereBody("Floater", {20, 5, 0});
    floater->SetUseGravity(false);
    Run(100);
    EXPECT_LT(Angle(hero->rotation(), kIdentity), 0.01f) << "sliding down the ramp without tipping";
    EXPECT_NEAR(floater->position().y, 5, 1e-4f);
    floater->SetUseGravity(true);
    Run(10);
    EXPECT_LT(floater->position().y, 4.9f);
}

TEST_F(PhysicsTest, child_colliders_form_one_compound_body) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* root = Object("Guard", {0, 3, 0});
    root->AddComponent<BoxCollider>()->SetSize({0.5f, 2, 0.5f});
    // Placed in world coordinates although it has a parent: the offset from the root is (2, 2, 0)
    // - (0, 3, 0) = (2, -1, 0), the length checked below.
    GameObject* foot = Object("Foot", {2, 2, 0}, &root->transform());
    auto* footBox = foot->AddComponent<BoxCollider>();
    footBox->SetSize({0.5f, 0.5f, 0.5f});
    auto* rb = root->AddComponent<Rigidbody>();
    // The body is added last and has to pick up both colliders that are already there, including
    // the child's.
    EXPECT_EQ(rb->colliders().size(), 2u);
    EXPECT_EQ(footBox->attachedRigidbody(), rb);
    Run(150);
    // The lowest point of the pair rests on the ground; the foot moved with its body.
    EXPECT_NEAR(glm::distance(foot->transform().position(), root->transform().position()),
                glm::length(Vec3{2, -1, 0}), 1e-3f);
    // The pair is lopsided and may settle on either shape, so the lower of the two is compared
    // with the ground.
    EXPECT_NEAR(std::min(root->GetComponent<BoxCollider>()->bounds().min.y, footBox->bounds().min.y), 0,
                0.03f);
    // Removing the body leaves the shapes behind as static colliders.
    engine.Destroy(rb);
    // Detaching the shapes is checked after a frame, since destruction may not be complete before
    // one.
    engine.Frame(kStep);
    EXPECT_EQ(footBox->attachedRigidbody(), nullptr);
    EXPECT_TRUE(footBox->IsRegistered());
}

TEST_F(PhysicsTest, scale_and_centre_size_the_shape) {
    GameObject* go = Object("Scaled", {1, 0, 0});
    go->transform().SetLocalScale({2, 3, 1});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetCenter({0, 1, 0});
    const Bounds b = box->bounds();
    // The centre is scaled too: 1 * 3 = 3, and half the height is 1.5, which gives 1.5 to 4.5.
    EXPECT_NEAR(b.min.y, 1.5f, 1e-4f);
    EXPECT_NEAR(b.max.y, 4.5f, 1e-4f);
    EXPECT_NEAR(b.size().x, 2, 1e-4f);
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({1, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 4.5f, 0.01f);
    go->transform().SetLocalScale({2, 1, 1});
    // No frame runs between the rescale and the ray, so the query itself must see the new shape.
    // Its top is now 1 + 0.5.
    ASSERT_TRUE(world().Raycast({1, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 0.01f) << "rescaling rebuilds the shape";
}

TEST_F(PhysicsTest, hinge_joint_holds_a_chain_and_ragdoll_switches_kinematic) {
    Rigidbody* upper = BoxBody("Upper", {0, 5, 0}, {0.2f, 1, 0.2f});
    upper->SetIsKinematic(true);
    Rigidbody* lower = BoxBody("Lower", {0, 4, 0}, {0.2f, 1, 0.2f});
    auto* hinge = lower->gameObject().AddComponent<HingeJoint>();
    hinge->connectedBody = upper;
    // The lower limb's top at 4 + 0.5 meets the upper limb's bottom at 5 - 0.5, so the joint
    // starts without strain.
    hinge->anchor = {0, 0.5f, 0};
    hinge->axis = {0, 0, 1};
    lower->SetVelocity({3, 0, 0});
    Run(100);
    EXPECT_TRUE(hinge->IsConnected());
    const Vec3 top = lower->transform().TransformPoint({0, 0.5f, 0});
    EXPECT_NEAR(glm::distance(top, Vec3{0, 4.5f, 0}), 0, 0.02f) << "the joint keeps its anchor";
    EXPECT_NEAR(lower->position().z, 0, 1e-3f) << "a hinge about z keeps the swing in the x-y plane";

    // Kinematic: the limb follows its (animated) transform; dynamic again: it falls away.
    lower->SetIsKinematic(true);
    lower->transform().SetPosition({0, 4, 0});
    // Puts the limb back in line with the upper one, so that the hinge's two ends meet when both
    // become dynamic.
    lower->transform().SetRotation(kIdentity);
    Run(20);
    EXPECT_NEAR(lower->position().y, 4, 1e-4f);
    // The upper limb hangs from a world point (a shoulder) and both go limp: the chain swings
    // but stays jointed.
    upper->transform().SetPosition({0, 5, 0});
    upper->transform().SetRotation(kIdentity);
    // No connectedBody is set, so the upper limb hangs from the world at 5 + 0.5 = 5.5.
    auto* shoulder = upper->gameObject().AddComponent<CharacterJoint>();
    shoulder->anchor = {0, 0.5f, 0};
    upper->SetIsKinematic(false);
    lower->SetIsKinematic(false);
    // The z part pushes across the hinge's plane, which puts load on both joints.
    lower->SetVelocity({2, 0, 1});
    Run(60);
    EXPECT_TRUE(shoulder->IsConnected());
    EXPECT_NEAR(glm::distance(upper->transform().TransformPoint({0, 0.5f, 0}), Vec3{0, 5.5f, 0}), 0, 0.03f);
    EXPECT_NEAR(glm::distance(upper->transform().TransformPoint({0, -0.5f, 0}),
                              lower->transform().TransformPoint({0, 0.5f, 0})),
                0, 0.03f);
    // Speed and distance are added because a swing can have no speed at its turning point and no
    // distance as it passes the middle.
    EXPECT_GT(glm::length(lower->velocity()) + glm::length(lower->position() - Vec3{0, 4, 0}), 0.1f)
        << "it moved";
    // Destroying a joined body drops the joint; the other body falls free.
    engine.Destroy(&upper->gameObject());
    Run(30);
    EXPECT_FALSE(hinge->IsConnected());
    EXPECT_LT(lower->position().y, 3);
}

TEST_F(PhysicsTest, debug_lines_cover_shapes_when_enabled) {
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    BoxBody("Crate", {0, 0.5f, 0});
    Run(2);
    EXPECT_TRUE(world().debugLines().empty());
    world().SetDebugDrawEnabled(true);
    // The lines are gathered while the engine runs, so switching drawing on needs a step to show.
    Run(1);
    EXPECT_GE(world().debugLines().size(), 24u) << "two boxes of twelve edges";
}

TEST_F(PhysicsTest, scene_files_can_name_every_physics_class_and_field) {
    TypeRegistry types;
    RegisterPhysicsTypes(types);
    const std::pair<const char*, std::vector<const char*>> expected[] = {
        {"Rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints"}},
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"MeshCollider", {"isTrigger", "vertices", "indices"}},
        {"HingeJoint", {"connectedBody", "anchor", "axis", "useLimits", "minLimit", "maxLimit"}},
        {"CharacterJoint", {"connectedBody", "swingAxis", "lowTwistLimit", "highTwistLimit", "swing1Limit"}},
    };
    for (const auto& [name, fields] : expected) {
        const TypeInfo* t = types.Find(name);
        ASSERT_NE(t, nullptr) << name;
        // Finding a type is not enough: without its create function a scene file could name the
        // component but not build it.
        EXPECT_TRUE(t->create) << name;
        for (const char* f : fields) EXPECT_NE(t->FindField(f), nullptr) << name << "." << f;
    }
}

}  // namespace
