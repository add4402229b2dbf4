// Pairs a character never needs (its own limbs, its bare bone bodies) are left out; everything
// a game can see still happens: other characters' triggers, bones that turn solid, casts after
// bones moved.
#include "../physics/physics_fixture.h"

namespace nbtest {
namespace {

using namespace nb;

/// A character as the game builds one: a dynamic root body with a capsule, and limbs below it,
/// each a bare kinematic body carrying a trigger.
struct Character {
    Rigidbody* body = nullptr;
    Rigidbody* limb = nullptr;
    BoxCollider* limbShape = nullptr;
    Recorder* rootEar = nullptr;
    Recorder* limbEar = nullptr;
};

class PairsTest : public PhysicsTest {
  protected:
    Character MakeCharacter(const std::string& name, Vec3 at) {
        Character c;
        GameObject* root = Object(name, at);
        auto* capsule = root->AddComponent<CapsuleCollider>();
        capsule->SetCenter({0, 0.9f, 0});
        c.body = root->AddComponent<Rigidbody>();
        c.body->SetIsKinematic(true);  // stands still; no ground needed
        c.rootEar = root->AddComponent<Recorder>();
        GameObject* limb = Object(name + "Arm", at + Vec3{0.2f, 1.2f, 0}, &root->transform());
        c.limbShape = limb->AddComponent<BoxCollider>();
        c.limbShape->SetSize({0.2f, 0.6f, 0.2f});
        c.limbShape->SetIsTrigger(true);
        c.limb = limb->AddComponent<Rigidbody>();
        c.limb->SetIsKinematic(true);
        c.limbEar = limb->AddComponent<Recorder>();
        return c;
    }
};

TEST_F(PairsTest, a_limb_trigger_ignores_its_own_character_but_not_another) {
    Character a = MakeCharacter("A", {0, 0, 0});
    Character b = MakeCharacter("B", {5, 0, 0});
    Run(3);
    EXPECT_EQ(a.limbEar->Count("trigger-enter"), 0) << "its own capsule";
    EXPECT_EQ(a.rootEar->Count("trigger-enter"), 0);
    // B walks into A: A's arm is inside B's capsule, and B's arm inside A's.
    b.body->transform().SetPosition({0.1f, 0, 0});
    Run(2);
    EXPECT_EQ(a.limbEar->Count("trigger-enter", "B"), 1);
    EXPECT_EQ(b.rootEar->Count("trigger-enter", "AArm"), 1);
    EXPECT_EQ(a.rootEar->Count("trigger-enter", "BArm"), 1);
    EXPECT_EQ(a.limbEar->Count("trigger-enter", "AArm"), 0);
    EXPECT_EQ(a.limbEar->Count("trigger-enter", "A"), 0);
}

TEST_F(PairsTest, a_bone_that_turns_solid_collides_and_is_hit_where_it_moved) {
    Character a = MakeCharacter("A", {0, 0, 0});
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Run(2);
    // Queries that ignore triggers never needed the bone; it moves meanwhile.
    RaycastHit hit;
    a.limb->transform().SetPosition({3, 1.2f, 0});
    EXPECT_FALSE(
        world().Raycast({3, 3, 0}, Vec::down, hit, 10, LayerMask{}, QueryTriggerInteraction::Ignore) &&
        hit.collider == a.limbShape);
    // Ragdoll: the bone's body goes dynamic and its shape solid, then it is moved again at once.
    a.limb->SetIsKinematic(false);
    a.limbShape->SetIsTrigger(false);
    a.limb->transform().SetPosition({4, 1.2f, 0});
    ASSERT_TRUE(world().Raycast({4, 3, 0}, Vec::down, hit, 10));
    EXPECT_EQ(hit.collider, a.limbShape);
    EXPECT_NEAR(hit.point.y, 1.5f, 0.02f);  // the box's collision margin
    // Now a real body: it falls onto the ground and touches it.
    Run(100);
    EXPECT_GE(a.limbEar->Count("enter", "Ground"), 1);
    EXPECT_LT(a.limb->transform().position().y, 0.5f);
}

TEST_F(PairsTest, a_trigger_cast_sees_a_bone_moved_this_frame) {
    Character a = MakeCharacter("A", {0, 0, 0});
    Run(2);
    a.limb->transform().SetPosition({2, 1.2f, 0});
    RaycastHit hit;
    // A cast that ignores triggers first (the bone waits), then one that sees them.
    EXPECT_FALSE(world().Raycast({2, 3, 0}, Vec::down, hit, 10));
    ASSERT_TRUE(
        world().Raycast({2, 3, 0}, Vec::down, hit, 10, LayerMask{}, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, a.limbShape);
    EXPECT_NEAR(hit.point.y, 1.5f, 0.02f);  // the box's collision margin
}

TEST_F(PairsTest, a_bare_kinematic_body_that_gains_a_shape_starts_to_push) {
    // A ball rests inside the reach of a shapeless kinematic body; then the body gets a box.
    GameObject* paddle = Object("Paddle", {0, 0, 0});
    auto* kinematic = paddle->AddComponent<Rigidbody>();
    kinematic->SetIsKinematic(true);
    Rigidbody* ball = SphereBody("Ball", {0, 0.9f, 0}, 0.5f);
    ball->SetUseGravity(false);
    auto* ballEar = ball->gameObject().AddComponent<Recorder>();
    Run(3);
    EXPECT_EQ(ballEar->Count("enter"), 0);
    paddle->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    Run(3);
    EXPECT_EQ(ballEar->Count("enter", "Paddle"), 1);
}

}  // namespace
}  // namespace nbtest
