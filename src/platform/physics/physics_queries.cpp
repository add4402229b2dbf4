// Ray casts, sweeps and overlaps of PhysicsWorld.
#include <algorithm>
#include <unordered_set>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/collider.h"
#include "platform/physics/coordinates.h"
#include "platform/physics/physics_actor.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/ray_shapes.h"
#include "platform/physics/rigidbody.h"

namespace nb {

namespace {

// Rays need an end point: "infinite" means far past any level.
constexpr float kFar = 1e5f;
// A sweep hit this early means the shape already overlapped the collider at its start.
constexpr btScalar kStartOverlap = 1e-5f;

// Callers can pass an infinite distance: the clamp turns it into kFar, so the end point stays
// finite. A negative distance becomes 0, which the queries treat as nothing to hit.
float Reach(float maxDistance) {
    return std::clamp(maxDistance, 0.0f, kFar);
}

// What a query may hit, applied twice: ObjectMayHit drops whole Bullet objects before their shapes
// are tested, then Accepts judges the collider of each reported result. The second pass is needed
// because one Bullet object can carry several colliders with different layers.
struct Filter {
    LayerMask mask;
    bool triggers;
    /// Rays: never hit the shape the ray starts in.
    const Vec3* rayOrigin = nullptr;

    // A null collider is refused, so callers can pass the result of ColliderOf straight in and use
    // it once this returns true.
    bool Accepts(const Collider* c) const {
        return c && mask.Contains(c->gameObject().layer()) && (triggers || !c->isTrigger());
    }
    /// Before Bullet's shape test: an object of one collider that the results would drop
    /// anyway (wrong layer, a trigger, the ray's own start shape) is not tested at all.
    bool ObjectMayHit(const btBroadphaseProxy* proxy) const {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* a = static_cast<const PhysicsActor*>(o->getUserPointer());
        // A body without shapes (a bone's) can hit nothing.
        if (!a || (!triggers && a->trigger) ||
            o->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
            return false;
        // Without a sole collider the object can't be judged as a whole, so it is let through and
        // each hit is filtered in addSingleResult.
        const Collider* c = PhysicsWorld::SoleColliderOf(*o);
        if (!c) return true;
        // The box comparison is cheap and runs first, so ContainsPoint is asked only when the
        // origin lies within the object's broad phase box. Sweeps and overlaps leave rayOrigin
        // null and skip this part.
        return Accepts(c) && !(rayOrigin && InBox(*proxy, *rayOrigin) && c->ContainsPoint(*rayOrigin));
    }
    static bool InBox(const btBroadphaseProxy& proxy, const Vec3& p) {
        const btVector3 q = ToBt(p);
        return q.x() >= proxy.m_aabbMin.x() && q.y() >= proxy.m_aabbMin.y() && q.z() >= proxy.m_aabbMin.z() &&
               q.x() <= proxy.m_aabbMax.x() && q.y() <= proxy.m_aabbMax.y() && q.z() <= proxy.m_aabbMax.z();
    }
};

// The body comes from the collider, not from the Bullet object that was hit; it may be null, which
// RaycastHit::transform allows for.
RaycastHit MakeHit(Collider& c, const Vec3& point, const Vec3& normal, float distance) {
    return {point, normal, distance, &c, c.attachedRigidbody(), &c.gameObject()};
}

// Gathers ray hits in `hits`, either narrowing to the nearest or keeping all of them. Callers read
// `hits` rather than Bullet's hasHit(), because m_collisionObject is set only in nearest mode.
class RayCallback final : public btCollisionWorld::RayResultCallback {
  public:
    RayCallback(const Filter& f, const Vec3& origin, bool all) : filter_(f), origin_(origin), all_(all) {
        // Points at this object's own copy of the origin, not at the caller's. A copy of the
        // callback would still point into the one it was copied from, so don't copy or move it.
        filter_.rayOrigin = &origin_;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.ObjectMayHit(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, m_triangleIndex carries the child index; -1 means the result names no
        // part of the object.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::ColliderOf(*r.m_collisionObject, child);
        // Rays never hit the shape they start in (the caster's own capsule).
        if (!filter_.Accepts(c) || c->ContainsPoint(origin_)) return m_closestHitFraction;
        // Despite its name, m_hitNormalLocal is already in world space when the flag is set;
        // otherwise the object's rotation has to be applied.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const float f = r.m_hitFraction;
        hits.push_back({c, f, glm::normalize(FromBt(n))});
        // With m_closestHitFraction left alone, farther objects still count as in reach. In
        // nearest mode it shrinks instead: after a hit at 0.4, only what lies in the first 40% of
        // the ray still matters.
        if (all_) return m_closestHitFraction;
        m_closestHitFraction = f;
        m_collisionObject = r.m_collisionObject;
        return f;
    }

    // One accepted hit. The fraction runs from 0 at the ray's origin to 1 at its end; the queries
    // multiply it by the reach to get metres.
    struct Found {
        Collider* collider;
        float fraction;
        Vec3 normal;
    };
    std::vector<Found> hits;

  private:
    Filter filter_;
    Vec3 origin_;
    bool all_;
};

/// Walks the broad phase along a ray as Bullet's own ray test does, but tests boxes, spheres,
/// capsules and compounds of them exactly (ray_shapes.h) and leaves only other shapes to Bullet.
class RayWalk final : public btBroadphaseRayCallback {
  public:
    RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& results)
        : from_(from), to_(to), results_(results) {
        // The ends must differ, or there is no direction to normalize; Raycast and RaycastAll
        // return early on a zero direction or reach.
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // The broad phase multiplies by these inverses in its box tests. An axis the ray
            // doesn't move along gets a huge value instead of a division by zero. For a ray from
            // the origin to (0, 0, 5), the inverses are (large, large, 1), the signs are 0 and
            // m_lambda_max is 5.
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < btScalar(0);
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than fraction 0, so the remaining objects need no shape test.
        if (results_.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The proxy arrives const but needsCollision takes a mutable one, so it is fetched again
        // through the object.
        if (!results_.needsCollision(o->getBroadphaseHandle())) return true;
        RayShapeHit hit;
        switch (RayTestShape(*o->getCollisionShape(), o->getWorldTransform(), from_, to_,
                             results_.m_closestHitFraction, hit)) {
            case RayShapeTest::Hit: {
                // Wraps our own hit in Bullet's result type, so both kinds of test end in the same
                // addSingleResult. `part` is only pointed to and has to live until that call
                // returns.
                btCollisionWorld::LocalShapeInfo part{-1, hit.child};
                btCollisionWorld::LocalRayResult r(o, hit.child < 0 ? nullptr : &part, hit.normal,
                                                   hit.fraction);
                // True because the normal is handed over as a world-space one and must not be
                // rotated again.
                results_.addSingleResult(r, true);
                break;
            }
            case RayShapeTest::Unsupported:
                // Bullet reports to results_ by itself here, possibly several times for one
                // object, as with the triangles of a mesh.
                btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                                btTransform(btQuaternion::getIdentity(), to_), o,
                                                o->getCollisionShape(), o->getWorldTransform(), results_);
                break;
            case RayShapeTest::Miss:
                break;
        }
        return true;
    }

  private:
    btVector3 from_, to_;
    btCollisionWorld::RayResultCallback& results_;
};

void RayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb) {
    RayWalk walk(from, to, cb);
    world.getBroadphase()->rayTest(from, to, walk);
}

// Keeps only the nearest accepted hit of a moving shape. `point` and `normal` mean something only
// when `hit` is not null.
class SweepCallback final : public btCollisionWorld::ConvexResultCallback {
  public:
    explicit SweepCallback(const Filter& f) : filter_(f) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.ObjectMayHit(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::ColliderOf(*r.m_hitCollisionObject, child);
        if (!filter_.Accepts(c) || r.m_hitFraction <= kStartOverlap) return m_closestHitFraction;
        // Guards against results arriving out of order: one that is no nearer must not replace the
        // stored hit.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = c;
        // For convex results Bullet stores the world hit point in m_hitPointLocal.
        point = FromBt(r.m_hitPointLocal);
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        normal = SafeNormalize(FromBt(n));
        return m_closestHitFraction;
    }

    Collider* hit = nullptr;
    Vec3 point{}, normal{};

  private:
    Filter filter_;
};

// Collects the distinct colliders that touch the probe, in the order Bullet reports them, not by
// distance.
class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
  public:
    OverlapCallback(const Filter& f, const btCollisionObject& probe) : filter_(f), probe_(probe) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.ObjectMayHit(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points where the surfaces are still apart; a positive distance is
        // such a gap and not an overlap.
        if (cp.getDistance() > 0) return 0;
        // The probe can be on either side of the pair. The index must come from the same side as
        // the other object, or the wrong child would be looked up.
        const bool probeFirst = w0->getCollisionObject() == &probe_;
        const btCollisionObject& other = *(probeFirst ? w1 : w0)->getCollisionObject();
        Collider* c = PhysicsWorld::ColliderOf(other, probeFirst ? index1 : index0);
        // One collider can yield several contact points; the set lets only the first of them add
        // it.
        if (filter_.Accepts(c) && seen_.insert(c).second) found.push_back(c);
        return 0;
    }

    std::vector<Collider*> found;

  private:
    Filter filter_;
    const btCollisionObject& probe_;
    std::unordered_set<const Collider*> seen_;
};

}  // namespace

// Prefers the body's transform, so a hit on a child collider of a body leads to the body's object.
// Null when the hit is empty.
Transform* RaycastHit::transform() const {
    if (rigidbody) return &rigidbody->transform();
    return collider ? &collider->transform() : nullptr;
}

// `hit` is written only on success. The direction may have any length: (0, 0, 2) with a
// maxDistance of 10 casts 10 m along +z, and a hit at fraction 0.25 reports a distance of 2.5.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggerInteraction triggers) {
    const Vec3 dir = SafeNormalize(direction);
    const float reach = Reach(maxDistance);
    if (dir == Vec3{} || reach <= 0) return false;
    SyncForQuery(triggers);
    const Vec3 to = origin + dir * reach;
    RayCallback cb({mask, triggers == QueryTriggerInteraction::Collide}, origin, false);
    RayTest(bullet(), ToBt(origin), ToBt(to), cb);
    if (cb.hits.empty()) return false;
    const auto best = std::min_element(cb.hits.begin(), cb.hits.end(),
                                       [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    hit = MakeHit(*best->collider, origin + (to - origin) * best->fraction, best->normal,
                  reach * best->fraction);
    return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    const Vec3 dir = SafeNormalize(direction);
    const float reach = Reach(maxDistance);
    if (dir == Vec3{} || reach <= 0) return out;
    SyncForQuery(triggers);
    const Vec3 to = origin + dir * reach;
    RayCallback cb({mask, triggers == QueryTriggerInteraction::Collide}, origin, true);
    RayTest(bullet(), ToBt(origin), ToBt(to), cb);
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    // The hits are sorted by now, so the first one seen for a collider is its nearest. Fractions
    // 0.2 (floor), 0.5 (wall) and 0.6 (floor) give floor, then wall.
    std::unordered_set<const Collider*> seen;
    for (const auto& h : cb.hits) {
        if (!seen.insert(h.collider).second) continue;
        out.push_back(
            MakeHit(*h.collider, origin + (to - origin) * h.fraction, h.normal, reach * h.fraction));
    }
    return out;
}

bool PhysicsWorld::Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, LayerMask mask,
                            QueryTriggerInteraction triggers) {
    // Raycast normalizes the difference, so the length is passed separately as the reach. Equal
    // end points give a reach of 0 and report no hit.
    return Raycast(from, to - from, hit, glm::length(to - from), mask, triggers);
}

bool PhysicsWorld::Linecast(const Vec3& from, const Vec3& to, LayerMask mask,
                            QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Linecast(from, to, hit, mask, triggers);
}

// Shared by the sphere and capsule casts. The shape keeps one rotation all the way, and the
// reported distance is how far it travelled before touching, not the distance from `from` to the
// contact point.
bool PhysicsWorld::Sweep(const btConvexShape& shape, const Vec3& from, const Quat& rotation,
                         const Vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                         QueryTriggerInteraction triggers) {
    const Vec3 dir = SafeNormalize(direction);
    const float reach = Reach(maxDistance);
    if (dir == Vec3{} || reach <= 0) return false;
    SyncForQuery(triggers);
    SweepCallback cb({mask, triggers == QueryTriggerInteraction::Collide});
    bullet().convexSweepTest(&shape, ToBt(from, rotation), ToBt(from + dir * reach, rotation), cb);
    if (!cb.hit) return false;
    hit = MakeHit(*cb.hit, cb.point, cb.normal, reach * cb.m_closestHitFraction);
    return true;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    const btSphereShape sphere(std::max(radius, 1e-4f));
    return Sweep(sphere, origin, kIdentity, direction, hit, maxDistance, mask, triggers);
}

bool PhysicsWorld::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                               RaycastHit& hit, float maxDistance, LayerMask mask,
                               QueryTriggerInteraction triggers) {
    const Vec3 axis = point2 - point1;
    const float length = glm::length(axis);
    // Nearly equal points give no usable axis to divide by the length below, and the capsule is
    // then practically a sphere.
    if (length < 1e-5f) return SphereCast(point1, radius, direction, hit, maxDistance, mask, triggers);
    // Bullet's capsule stands along its local y: turn y onto the capsule's axis.
    const btCapsuleShape capsule(std::max(radius, 1e-4f), length);
    const Quat rotation = FromToRotation(Vec::up, axis / length);
    // Bullet's capsule is centred on its origin, hence the midpoint. Its height counts only the
    // part between the cap centres: points 1 m apart with radius 0.5 make a capsule 2 m tall.
    return Sweep(capsule, (point1 + point2) * 0.5f, rotation, direction, hit, maxDistance, mask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
    SyncForQuery(triggers);
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe lives only for this call and is not added to the world. It keeps a pointer to the
    // sphere, which therefore has to outlive it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(center, kIdentity));
    OverlapCallback cb({mask, triggers == QueryTriggerInteraction::Collide}, probe);
    bullet().contactTest(&probe, cb);
    // `found` is a member of a local, not a local itself, so without the move the vector would be
    // copied.
    return std::move(cb.found);
}

}  // namespace nb
