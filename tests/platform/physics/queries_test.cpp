/*
 * Checks ray, line, sphere, capsule and overlap queries against one fixed scene that
 * CastTest::SetUp builds before each test. Expected distances follow from that scene's faces, so
 * moving or resizing an object there changes numbers throughout the tests. The main test runs a
 * table of casts through one loop, and the others cover what a hit reports, lists of hits, objects
 * changed since the last step, and degenerate input. Most queries run without any frame having
 * been stepped, so they must see objects as soon as they are created.
 */
#include "physics_fixture.h"

using namespace nb;
using namespace nbtest;

namespace {

enum class Cast { Ray, Line, Sphere, Capsule };

// One row of the cast table. A Line row leaves distance unused, since its end point sets the
// length, and a row that expects a miss leaves expectDistance unused.
struct CastCase {
    const char* name;
    Cast kind;
    Vec3 origin;
    Vec3 direction;  // for Line: the end point
    float distance;
    LayerMask mask;
    QueryTriggerInteraction triggers;
    const char* expectHit;  // "" for a miss
    float expectDistance;
};

class CastTest : public PhysicsTest {
  protected:
    void SetUp() override {
        StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
        // The near face is at z = 5 - 0.5 = 4.5, so a ray from z = -3 meets it after 7.5. It is
        // the only object here on layer 9, which lets a mask pick it out or leave it out.
        StaticBox("Wall", {0, 1, 5}, {10, 2, 1}, 9);
        // A thin trigger in front of the wall with its near face at z = 1.9, 4.9 from z = -3.
        // Queries that ignore triggers must pass through it to the wall.
        StaticBox("Water", {0, 1, 2}, {10, 2, 0.2f})->SetIsTrigger(true);
        GameObject* hero = Object("Hero", {3, 0, 0});
        auto* capsule = hero->AddComponent<CapsuleCollider>();
        capsule->SetCenter({0, 1, 0});
        // Kinematic, so the hero stays put when a test runs frames. The capsule stands beside the
        // line x = 0 that most casts use.
        hero->AddComponent<Rigidbody>()->SetIsKinematic(true);
    }
};

TEST_F(CastTest, casts_report_nearest_hit_with_masks_and_triggers) {
    const LayerMask all = LayerMask::Everything();
    const auto ignore = QueryTriggerInteraction::Ignore;
    const auto collide = QueryTriggerInteraction::Collide;
    const CastCase cases[] = {
        {"ray down hits ground", Cast::Ray, {0, 3, -3}, {0, -1, 0}, 10, all, ignore, "Ground", 3},
        {"ray skips trigger by default", Cast::Ray, {0, 1, -3}, {0, 0, 1}, 20, all, ignore, "Wall", 7.5f},
        {"ray reports trigger when asked", Cast::Ray, {0, 1, -3}, {0, 0, 1}, 20, all, collide, "Water", 4.9f},
        {"mask without the wall's layer misses",
         Cast::Ray,
         {0, 1, -3},
         {0, 0, 1},
         20,
         LayerMask::Only(0),
         ignore,
         "",
         0},
        {"mask with only the wall's layer skips the trigger on layer 0",
         Cast::Ray,
         {0, 1, -3},
         {0, 0, 1},
         20,
         LayerMask::Only(9),
         collide,
         "Wall",
         7.5f},
        {"ray shorter than the gap misses", Cast::Ray, {0, 1, -3}, {0, 0, 1}, 7, all, ignore, "", 0},
        {"ray from inside a capsule ignores it",
         Cast::Ray,
         {3, 1, 0},
         {0, -1, 0},
         2,
         all,
         ignore,
         "Ground",
         1},
        {"ray hits a body's shape", Cast::Ray, {3, 1, -3}, {0, 0, 1}, 10, all, ignore, "Hero", 2.5f},
        {"unnormalised direction is fine", Cast::Ray, {0, 3, -3}, {0, -7, 0}, 10, all, ignore, "Ground", 3},
        {"line cast to a point past the wall",
         Cast::Line,
         {0, 1, -3},
         {0, 1, 10},
         0,
         all,
         ignore,
         "Wall",
         7.5f},
        {"line cast ending short misses", Cast::Line, {0, 1, -3}, {0, 1, 4}, 0, all, ignore, "", 0},
        {"sphere cast stops a radius early",
         Cast::Sphere,
         {0, 1, -3},
         {0, 0, 1},
         20,
         all,
         ignore,
         "Wall",
         7.3f},
        {"sphere cast starting inside the caster ignores it",
         Cast::Sphere,
         {3, 1, 0},
         {0, 0, 1},
         20,
         all,
         ignore,
         "Wall",
         4.3f},
        {"sphere cast on the wall's layer only",
         Cast::Sphere,
         {0, 1, -3},
         {0, 0, 1},
         20,
         LayerMask::Only(0),
         ignore,
         "",
         0},
        {"capsule cast forward", Cast::Capsule, {0, 0.6f, -3}, {0, 0, 1}, 20, all, ignore, "Wall", 7.1f},
        {"capsule cast down", Cast::Capsule, {-5, 3, -3}, {0, -1, 0}, 10, all, ignore, "Ground", 2.6f},
        {"capsule cast too short", Cast::Capsule, {-5, 3, -3}, {0, -1, 0}, 2, all, ignore, "", 0},
    };
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh result for each row, so nothing from an earlier hit can carry over.
        RaycastHit hit;
        bool got = false;
        switch (c.kind) {
            case Cast::Ray:
                got = world().Raycast(c.origin, c.direction, hit, c.distance, c.mask, c.triggers);
                break;
            case Cast::Line:
                got = world().Linecast(c.origin, c.direction, hit, c.mask, c.triggers);
                break;
            case Cast::Sphere:
                // The distance is how far the centre travels, so a radius of 0.2 turns the ray's
                // 7.5 to the wall into 7.3.
                got = world().SphereCast(c.origin, 0.2f, c.direction, hit, c.distance, c.mask, c.triggers);
                break;
            case Cast::Capsule:
                // The origin is the centre of the lower cap and the other cap is 0.8 above it.
                // Going down from y = 3, the lower cap touches the ground after 3 - 0.4 = 2.6.
                // Going forward from y = 0.6, it clears the ground by 0.2.
                got = world().CapsuleCast(c.origin, c.origin + Vec3{0, 0.8f, 0}, 0.4f, c.direction, hit,
                                          c.distance, c.mask, c.triggers);
                break;
        }
        if (std::string(c.expectHit).empty()) {
            EXPECT_FALSE(got) << "hit " << (hit.gameObject ? hit.gameObject->name() : "?");
            continue;
        }
        // A failure here ends the whole test and skips the remaining rows, because the checks
        // below follow the hit's pointers.
        ASSERT_TRUE(got);
        ASSERT_NE(hit.gameObject, nullptr);
        EXPECT_EQ(hit.gameObject->name(), c.expectHit);
        EXPECT_EQ(hit.collider->gameObject().name(), c.expectHit);
        EXPECT_NEAR(hit.distance, c.expectDistance, 0.03f);
        // Left out for the thick casts: their distance places the shape's centre, so the touched
        // point is a radius further on and not at that distance along the line.
        if (c.kind == Cast::Ray || c.kind == Cast::Line) {
            const Vec3 dir = SafeNormalize(c.kind == Cast::Line ? c.direction - c.origin : c.direction);
            EXPECT_NEAR(glm::distance(hit.point, c.origin + dir * hit.distance), 0, 1e-3f);
            // The rays in the table strike their surfaces head on, so the dot product is close to
            // -1. A slanted ray added to the table would fail this bound.
            EXPECT_LT(glm::dot(hit.normal, dir), -0.99f) << "normal faces the caster";
        }
    }
}

TEST_F(CastTest, hits_name_the_body_and_its_object) {
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({3, 1, -3}, {0, 0, 1}, hit));
    ASSERT_NE(hit.rigidbody, nullptr);
    EXPECT_EQ(&hit.rigidbody->gameObject(), hit.gameObject);
    EXPECT_EQ(hit.transform(), &hit.gameObject->transform());
    // The same hit is used again on purpose: the hero's rigidbody from the first ray must be
    // replaced by null, not left behind.
    ASSERT_TRUE(world().Raycast({0, 3, -3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.rigidbody, nullptr) << "the ground is static";
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
}

TEST_F(CastTest, raycast_all_lists_hits_nearest_first_and_overlap_finds_touching_colliders) {
    // The empty mask argument lets both layers through, as Water is on layer 0 and Wall on layer
    // 9.
    auto hits = world().RaycastAll({0, 1, -3}, {0, 0, 1}, 20, {}, QueryTriggerInteraction::Collide);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name(), "Water");
    EXPECT_EQ(hits[1].gameObject->name(), "Wall");
    EXPECT_EQ(world().RaycastAll({0, 1, -3}, {0, 0, 1}, 20).size(), 1u);

    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> n;
        for (auto* c : cs) n.push_back(c->gameObject().name());
        // Sorted so that the comparisons do not depend on the order in which the overlap lists its
        // colliders.
        std::sort(n.begin(), n.end());
        return n;
    };
    // The sphere reaches down to y = -0.2, into the ground, and its centre lies inside the hero's
    // lower cap, 0.4 from the cap's centre at y = 0.5.
    EXPECT_EQ(names(world().OverlapSphere({3, 0.1f, 0}, 0.3f)), (std::vector<std::string>{"Ground", "Hero"}));
    EXPECT_EQ(names(world().OverlapSphere({0, 1, 2}, 0.5f)), std::vector<std::string>{});
    EXPECT_EQ(names(world().OverlapSphere({0, 1, 2}, 0.5f, {}, QueryTriggerInteraction::Collide)),
              (std::vector<std::string>{"Water"}));
    EXPECT_EQ(names(world().OverlapSphere({3, 0.1f, 0}, 0.3f, LayerMask::Only(9))),
              std::vector<std::string>{});
}

TEST_F(CastTest, queries_see_transforms_moved_since_the_last_step) {
    Run(1);
    // No frame runs after the move, so the query itself has to pick up the new position. The near
    // face is now at z = 7.5, which is 10.5 from the start; the old position would give 7.5.
    scene().Find("Wall")->transform().SetPosition({0, 1, 8});
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 1, -3}, {0, 0, 1}, hit, 20));
    EXPECT_NEAR(hit.distance, 10.5f, 0.03f);
    scene().Find("Wall")->GetComponent<BoxCollider>()->SetEnabled(false);
    // With the wall disabled only the Water trigger lies on this line, and it is skipped by
    // default.
    EXPECT_FALSE(world().Raycast({0, 1, -3}, {0, 0, 1}, 20));
}

TEST_F(CastTest, a_bone_body_is_hit_where_it_is_once_its_trigger_turns_solid) {
    // A ragdoll limb while animated: a kinematic body whose only collider is a trigger.
    GameObject* limb = Object("Limb", {-4, 1, 0});
    auto* shin = limb->AddComponent<CapsuleCollider>();
    shin->SetIsTrigger(true);
    limb->AddComponent<Rigidbody>()->SetIsKinematic(true);
    // Lets the world take in the limb as a trigger at its first position, so the later move and
    // switch to solid have something old to replace.
    Run(3);
    const Vec3 from{-4, 1, -3};
    EXPECT_FALSE(world().Raycast(from, {0, 0, 1}, 5)) << "a trigger is skipped by default";
    limb->transform().SetPosition({-4, 1, 1});
    shin->SetIsTrigger(false);  // the ragdoll takes over
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast(from, {0, 0, 1}, hit, 5));
    EXPECT_EQ(hit.collider, shin);
    // The limb is now at z = 1 with a radius of 0.5, so the hit is at 1 - 0.5 + 3 = 3.5. The
    // position of the last step would give 2.5.
    EXPECT_NEAR(hit.distance, 3.5f, 0.01f);
}

TEST_F(CastTest, degenerate_queries_miss_without_failing) {
    RaycastHit hit;
    EXPECT_FALSE(world().Raycast({0, 3, 0}, {0, 0, 0}, hit));
    // The ground is 3 below and straight ahead, so only the zero or negative length makes these
    // two miss. The unlimited length must still find it.
    EXPECT_FALSE(world().Raycast({0, 3, 0}, {0, -1, 0}, hit, 0));
    EXPECT_FALSE(world().Raycast({0, 3, 0}, {0, -1, 0}, hit, -5));
    EXPECT_TRUE(world().Raycast({0, 3, 0}, {0, -1, 0}, hit, PhysicsWorld::kInfinity));
    EXPECT_TRUE(Physics::Linecast(scene(), {0, 3, 0}, {0, -3, 0}));
}

}  // namespace
