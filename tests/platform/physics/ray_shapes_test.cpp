// The closed-form ray tests against Bullet's own convex cast, on the same shapes and rays.
#include <algorithm>
#include <cmath>
#include <random>

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include "platform/physics/ray_shapes.h"

using namespace nb;

namespace {

// What Bullet answered for one ray. The fraction runs from 0 at the start to 1 at the end, and the
// test reads it and the normal only when hit is true.
struct Reference {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
};

Reference BulletRay(btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                    const btVector3& to) {
    // The object is never added to a world. rayTestSingle tests the one shape directly, so no
    // broad phase or filtering can affect the answer.
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(pose);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &object, &shape, pose, cb);
    return {cb.hasHit(), cb.m_closestHitFraction, cb.m_hitNormalWorld.normalized()};
}

struct ShapeCase {
    const char* name;
    std::unique_ptr<btCollisionShape> shape;
    btScalar reach;  // bounding radius about the pose's origin
};

std::vector<ShapeCase> Shapes() {
    std::vector<ShapeCase> v;
    v.push_back({"box", std::make_unique<btBoxShape>(btVector3(0.5f, 1.5f, 0.25f)), 1.6f});
    v.push_back({"sphere", std::make_unique<btSphereShape>(0.7f), 0.7f});
    v.push_back({"capsule y", std::make_unique<btCapsuleShape>(0.3f, 1.2f), 0.9f});
    v.push_back({"capsule x", std::make_unique<btCapsuleShapeX>(0.2f, 0.8f), 0.6f});
    v.push_back({"capsule z", std::make_unique<btCapsuleShapeZ>(0.4f, 0.4f), 0.6f});
    return v;
}

// Three normally distributed components favour no direction, unlike three uniform ones, which
// would crowd toward a cube's corners. Vectors no longer than 0.01 are drawn again, as normalising
// them would be unreliable.
btVector3 RandomUnit(std::mt19937& rng) {
    std::normal_distribution<float> n;
    for (;;) {
        const btVector3 v(n(rng), n(rng), n(rng));
        if (v.length2() > 1e-4f) return v.normalized();
    }
}

btTransform RandomPose(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-5, 5);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    return btTransform(btQuaternion(RandomUnit(rng), angle(rng)), btVector3(u(rng), u(rng), u(rng)));
}

// Tells whether a point on the surface, in the box's own frame, is within 0.05 of at least two
// faces. With half extents 0.5, 1.5 and 0.25, the point (0.5, 1.48, 0) is near the x and y faces
// and counts as an edge, while (0.5, 0, 0) is near one face and does not. Other shapes have no
// edges and give false.
bool NearBoxEdge(const btCollisionShape& shape, const btVector3& local) {
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    int onFaces = 0;
    for (int i = 0; i < 3; ++i)
        if (h[i] - std::abs(local[i]) < 0.05f) ++onFaces;
    return onFaces >= 2;
}

TEST(RayShapes, agree_with_bullets_convex_cast_on_hits_and_misses) {
    // The fixed seed repeats the same rays on each run of a build, so the ray number in a failure
    // message can be found again.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u01(0, 1);
    for (ShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        int hits = 0, misses = 0;
        for (int i = 0; i < 400; ++i) {
            const btTransform pose = RandomPose(rng);
            const btVector3 center = pose.getOrigin();
            // From outside the bounding sphere toward a point near the middle (a sure hit), or
            // along a line that passes wide of it (a sure miss).
            btVector3 from = center + RandomUnit(rng) * (c.reach + 0.5f + 4 * u01(rng));
            const bool aimAtIt = i % 2 == 0;
            // At most 0.1 from the middle. The thinnest shape extends 0.2 from its centre, so this
            // point is inside every shape and the ray must hit.
            btVector3 target = center + RandomUnit(rng) * (0.1f * u01(rng));
            if (!aimAtIt) {
                // Parallel to the way in, moved sideways past the reach: a line aimed at a point
                // beside the middle passes closer to it than that point, and can still hit.
                const btVector3 away = (from - center).normalized();
                // The cross product is at right angles to the way in, so shifting both start and
                // target by it keeps the ray's direction and moves the whole line past the reach.
                const btVector3 side = away.cross(RandomUnit(rng)).normalized() * (c.reach + 0.1f + u01(rng));
                from += side;
                target = center + side;
            }
            // Three times the way to the target, so the ray runs right through the shape and
            // cannot miss by ending too soon.
            const btVector3 to = from + (target - from) * 3;
            RayShapeHit ours;
            const RayShapeTest got = RayTestShape(*c.shape, pose, from, to, 1, ours);
            ASSERT_NE(got, RayShapeTest::Unsupported);
            const Reference ref = BulletRay(*c.shape, pose, from, to);
            ASSERT_EQ(got == RayShapeTest::Hit, ref.hit) << "ray " << i;
            // Guards the fixture itself: if both tests agreed on a wrong answer, the comparison
            // above would still pass.
            ASSERT_EQ(ref.hit, aimAtIt) << "the fixture's own sure hit or miss";
            if (!ref.hit) {
                ++misses;
                continue;
            }
            ++hits;
            const btVector3 dir = (to - from).normalized();
            const btScalar length = (to - from).length();
            EXPECT_NEAR(ours.normal.length(), 1, 1e-4f);
            const btScalar facing = -ours.normal.dot(dir);
            EXPECT_GT(facing, 0) << "the normal faces the ray";
            // Bullet's cast stops once within 1 cm of the surface (its squared-distance
            // tolerance is 1e-4), so it hits at most that much before the true surface.
            const btScalar early = (ours.fraction - ref.fraction) * length;
            EXPECT_GE(early, -1e-4f) << "ray " << i;
            // The 1 cm is measured at right angles to the surface, and along the ray it grows by 1
            // / facing: at a facing of 0.5 it is 2 cm. Multiplying undoes that. The floor of 0.05
            // keeps a grazing ray from passing with any difference at all, capping it at about
            // 0.2.
            EXPECT_LE(early * std::max(facing, btScalar(0.05)), 0.0101f) << "ray " << i;
            // Near a box's edge the cast blends the two faces' normals.
            if (!NearBoxEdge(*c.shape, pose.invXform(from + (to - from) * ours.fraction))) {
                EXPECT_GT(ours.normal.dot(ref.normal), 0.95f) << "ray " << i;
            }
        }
        // Hits and misses alternate, so 400 rays give 200 of each. The bound makes sure neither
        // branch goes untested.
        EXPECT_GT(hits, 150);
        EXPECT_GT(misses, 150);
    }
}

TEST(RayShapes, start_inside_limits_and_compound_children) {
    btBoxShape box(btVector3(1, 1, 1));
    RayShapeHit hit;
    const btTransform at(btQuaternion::getIdentity(), btVector3(0, 0, 0));
    EXPECT_EQ(RayTestShape(box, at, {0, 0, 0}, {5, 0, 0}, 1, hit), RayShapeTest::Miss) << "starts inside";
    ASSERT_EQ(RayTestShape(box, at, {-5, 0, 0}, {5, 0, 0}, 1, hit), RayShapeTest::Hit);
    // The ray is 10 long and meets the face at x = -1 after 4, hence 0.4. The next call allows
    // only 0.3, so the same face no longer counts.
    EXPECT_NEAR(hit.fraction, 0.4f, 1e-6f);
    EXPECT_EQ(RayTestShape(box, at, {-5, 0, 0}, {5, 0, 0}, 0.3f, hit), RayShapeTest::Miss)
        << "a closer hit is already known";
    EXPECT_EQ(RayTestShape(box, at, {-5, 0, 0}, {-2, 0, 0}, 1, hit), RayShapeTest::Miss) << "ends short";
    EXPECT_EQ(RayTestShape(box, at, {-5, 0, 0}, {-9, 0, 0}, 1, hit), RayShapeTest::Miss) << "points away";

    btSphereShape ball(0.3f);
    btCapsuleShape limb(0.2f, 1);
    btCompoundShape body;
    body.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 2, 0)), &ball);
    // A quarter turn about z lays the limb along x, with its top at y = 0.2 and its straight part
    // reaching 0.5 to each side.
    body.addChildShape(btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(0, 0, 0)),
                       &limb);
    // Moved off the origin, so a hit also shows that the children's transforms are combined with
    // the compound's pose.
    const btTransform pose(btQuaternion::getIdentity(), btVector3(10, 0, 0));
    ASSERT_EQ(RayTestShape(body, pose, {10, 5, 0}, {10, -5, 0}, 1, hit), RayShapeTest::Hit);
    EXPECT_EQ(hit.child, 0) << "the ball on top is met first";
    // The ball's top is at 2 + 0.3 = 2.3, which is 2.7 below the start at 5.
    EXPECT_NEAR(hit.fraction * 10, 2.7f, 1e-4f);
    // At 0.4 from the middle the ray passes the ball, whose radius is 0.3, and meets the straight
    // part of the limb at y = 0.2, after 4.8. The normal there points straight up.
    ASSERT_EQ(RayTestShape(body, pose, {10.4f, 5, 0}, {10.4f, -5, 0}, 1, hit), RayShapeTest::Hit);
    EXPECT_EQ(hit.child, 1) << "the lying limb, past the ball's side";
    EXPECT_NEAR(hit.fraction * 10, 4.8f, 1e-4f);
    EXPECT_NEAR(hit.normal.y(), 1, 1e-4f);

    btStaticPlaneShape plane(btVector3(0, 1, 0), 0);
    EXPECT_EQ(RayTestShape(plane, at, {0, 1, 0}, {0, -1, 0}, 1, hit), RayShapeTest::Unsupported);
    // One child of an unsupported type makes the whole compound unsupported, even though this same
    // ray hit the ball above. A hit from the other children alone could hide a nearer one on the
    // plane.
    body.addChildShape(at, &plane);
    EXPECT_EQ(RayTestShape(body, pose, {10, 5, 0}, {10, -5, 0}, 1, hit), RayShapeTest::Unsupported);
}

}  // namespace
