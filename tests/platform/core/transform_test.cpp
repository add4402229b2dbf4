/*
 * Pins down the math conventions, the transform hierarchy, scene lookups and the random source.
 * The rotation tests come first, because the transform tests build their expected positions on the
 * same handedness and angle order. Transform and scene tests each create their own engine and
 * write a pose or a flag, then read the result back at once without running a frame. The expected
 * values are small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"

using namespace nb;

namespace {
// Compares each component within eps, because rotations go through float trigonometry and rarely
// give exact zeros and ones.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, euler_convention_is_left_handed_y_up_z_x_y_order) {
    ExpectNear(Euler(0, 90, 0) * Vec::forward, Vec::right);
    // A positive turn about x tips the view down, so looking up needs a negative angle.
    ExpectNear(Euler(90, 0, 0) * Vec::forward, Vec::down);
    ExpectNear(Euler(0, 0, 90) * Vec::right, Vec::up);
    // z first, then x, then y.
    const Quat q = Euler(30, 60, 45);
    // The rightmost factor acts on a vector first, so the order of the product reads backwards.
    const Quat manual = AngleAxis(60, Vec::up) * AngleAxis(30, Vec::right) * AngleAxis(45, Vec::forward);
    // Compared by the angle between them, since a quaternion and its negation are the same
    // rotation though their components differ.
    EXPECT_NEAR(Angle(q, manual), 0, 1e-3f);
}

TEST(Math, euler_angles_round_trip_for_a_table_of_rotations) {
    // Includes angles just below a full turn and a pitch of 89, close to 90, where yaw and roll
    // start to turn about the same axis.
    const Vec3 cases[] = {{0, 0, 0},  {10, 20, 30}, {350, 10, 0}, {45, 270, 90},
                          {89, 0, 0}, {0, 180, 0},  {300, 359, 1}};
    for (const Vec3& e : cases) {
        const Vec3 back = EulerAngles(Euler(e));
        // Compares rotations and not the three numbers, because one rotation has several Euler
        // triples: {0, 180, 0} is the same turn as {180, 0, 180}.
        EXPECT_NEAR(Angle(Euler(back), Euler(e)), 0, 0.05f) << e.x << "," << e.y << "," << e.z;
        // Angles come back without a sign, so a pitch of 350 must not return as -10.
        EXPECT_GE(back.x, 0);
        EXPECT_LT(back.y, 360);
    }
}

TEST(Transform, world_and_local_with_parenting) {
    Engine engine;
    Scene& s = engine.activeScene();
    GameObject* parent = s.CreateObject("P");
    GameObject* child = s.CreateObject("C", &parent->transform());
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    // Scale 2 makes this {0, 0, 2}, the 90 degree yaw turns it to {2, 0, 0}, and the parent's
    // position moves it to {12, 0, 0}.
    child->transform().SetLocalPosition({0, 0, 1});
    // Immediate propagation: read right after the parent's write.
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().forward(), Vec::right);
    ExpectNear(parent->transform().TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // A direction is only rotated: the parent's scale of 2 and its position leave the result at
    // unit length.
    ExpectNear(parent->transform().TransformDirection(Vec::forward), Vec::right);

    child->transform().SetPosition({10, 5, 0});
    // The world offset from the parent is {0, 5, 0}. Yaw leaves y alone and the scale of 2 divides
    // it, giving 2.5.
    ExpectNear(child->transform().localPosition(), {0, 2.5f, 0});
}

TEST(Transform, set_parent_keeps_world_pose_or_local_pose) {
    Engine engine;
    Scene& s = engine.activeScene();
    GameObject* a = s.CreateObject("A");
    GameObject* b = s.CreateObject("B");
    a->transform().SetPosition({5, 0, 0});
    a->transform().SetRotation(Euler(0, 45, 0));
    b->transform().SetPosition({1, 1, 1});
    // With true the world pose stays and the local pose is recomputed against the new parent.
    b->transform().SetParent(&a->transform(), true);
    ExpectNear(b->transform().position(), {1, 1, 1});
    EXPECT_EQ(a->transform().childCount(), 1);
    EXPECT_EQ(a->transform().GetChild(0), &b->transform());
    // An index past the last child gives null, so callers can probe without checking childCount
    // first.
    EXPECT_EQ(a->transform().GetChild(1), nullptr);
    // B left the list of roots when it got a parent, so only A remains.
    EXPECT_EQ(s.roots().size(), 1u);

    GameObject* c = s.CreateObject("C");
    c->transform().SetLocalPosition({0, 0, 2});
    // With false the local numbers stay, so the object jumps in the world to where A's pose puts
    // {0, 0, 2}.
    c->transform().SetParent(&a->transform(), false);
    ExpectNear(c->transform().localPosition(), {0, 0, 2});
    ExpectNear(c->transform().position(), a->transform().TransformPoint({0, 0, 2}));
    EXPECT_EQ(c->Path(), "A/C");
    EXPECT_EQ(s.Find("A/C"), c);
    // The scene resolves a path from its roots, while a transform looks the name up below itself.
    EXPECT_EQ(a->transform().Find("C"), &c->transform());

    // No cycles: a parent cannot become its own child's child.
    a->transform().SetParent(&c->transform());
    // The refused call leaves A as it was, still a root.
    EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST(Transform, look_at_and_rotate) {
    Engine engine;
    GameObject* a = engine.activeScene().CreateObject("A");
    // Takes a point to face, not a direction; from the origin the two happen to agree.
    a->transform().LookAt(Vec3{-3, 0, 0});
    ExpectNear(a->transform().forward(), Vec::left);
    a->transform().SetRotation(kIdentity);
    a->transform().Rotate(Vec::up, 90);
    ExpectNear(a->transform().forward(), Vec::right);
    // The Euler form undoes the axis and angle turn above: +90 and then -90 about y lead back to
    // forward.
    a->transform().Rotate({0, -90, 0});
    ExpectNear(a->transform().forward(), Vec::forward);
}

TEST(Scene, find_by_tag_and_components_in_children) {
    Engine engine;
    Scene& s = engine.activeScene();
    GameObject* a = s.CreateObject("A");
    GameObject* b = s.CreateObject("B", &a->transform());
    GameObject* c = s.CreateObject("C", &b->transform());
    b->SetTag("Enemy");
    c->SetTag("Enemy");
    // Both B and C carry the tag; the single lookup gives B, the parent.
    EXPECT_EQ(s.FindWithTag("Enemy"), b);
    EXPECT_EQ(s.FindGameObjectsWithTag("Enemy").size(), 2u);
    // The object's own transform counts too, hence three and not two.
    EXPECT_EQ(a->GetComponentsInChildren<Transform>().size(), 3u);
    // C's own flag is untouched, but an inactive parent hides it as well: only A is counted,
    // unless true asks for inactive objects too.
    b->SetActive(false);
    EXPECT_EQ(a->GetComponentsInChildren<Transform>().size(), 1u);
    EXPECT_EQ(a->GetComponentsInChildren<Transform>(true).size(), 3u);
    EXPECT_EQ(s.FindWithTag("Enemy"), nullptr);
}

TEST(Random, ranges_bounds_and_seeding) {
    RandomSource r(7), same(9), other(8);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 5000; ++i) {
        // The integer range leaves out its upper bound, so 0, 1 and 2 can come up; the float range
        // below may reach its upper bound.
        const int v = r.Range(0, 3);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 3);
        const float f = r.Range(1.0f, 10.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 10.0f);
        sawMin |= v == 0;
        sawMax |= v == 2;
    }
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its lower bound";
    // A reversed range is treated like an empty one and gives the first argument.
    EXPECT_EQ(r.Range(0, -3), 0);
    bool differs = false;
    // Ten draws are compared because a single pair could match by chance even with different
    // seeds.
    for (int i = 0; i < 10; ++i) differs |= same.Range(0, 10000) != other.Range(0, 10000);
    EXPECT_TRUE(differs) << "different seeds, different streams";
    RandomSource x(42), y(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(x.NextU32(), y.NextU32());
}
