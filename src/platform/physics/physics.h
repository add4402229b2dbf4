/*
 * Gives game code one stateless entry point to ray casts, sweeps, overlaps and the layer matrix of
 * a scene's physics. Every call looks up the world again from the scene it is given, so nothing is
 * cached between scenes. Queries skip trigger colliders unless told otherwise, and casts have no
 * distance limit by default. Including this header also brings in the collider, joint and body
 * components.
 */
#pragma once
// Scene-level shortcuts to the scene's PhysicsWorld, for game code that has a component in
// hand: nb::Physics::Raycast(scene(), origin, dir, hit, 2, groundLayers). Each call forwards to
// PhysicsWorld (see physics_world.h for what the queries report).
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace nb {

struct Physics {
    // Not used as a real ray length: the queries cut any longer distance to 1e5 units.
    static constexpr float kInfinity = PhysicsWorld::kInfinity;
    using QTI = QueryTriggerInteraction;

    // `hit` is written only when the result is true; on a miss it keeps its old contents.
    static bool Raycast(Scene& s, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, LayerMask mask = {}, QTI q = QTI::Ignore) {
        return PhysicsWorld::Of(s).Raycast(origin, direction, hit, maxDistance, mask, q);
    }
    static bool Raycast(Scene& s, const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        LayerMask mask = {}, QTI q = QTI::Ignore) {
        return PhysicsWorld::Of(s).Raycast(origin, direction, maxDistance, mask, q);
    }
    // Sorted nearest first with each collider listed once; empty when nothing is hit or the
    // direction is zero.
    static std::vector<RaycastHit> RaycastAll(Scene& s, const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity, LayerMask mask = {},
                                              QTI q = QTI::Ignore) {
        return PhysicsWorld::Of(s).RaycastAll(origin, direction, maxDistance, mask, q);
    }
    static bool Linecast(Scene& s, const Vec3& from, const Vec3& to, RaycastHit& hit, LayerMask mask = {},
                         QTI q = QTI::Ignore) {
        return PhysicsWorld::Of(s).Linecast(from, to, hit, mask, q);
    }
    static bool Linecast(Scene& s, const Vec3& from, const Vec3& to, LayerMask mask = {},
                         QTI q = QTI::Ignore) {
        return PhysicsWorld::Of(s).Linecast(from, to, mask, q);
    }
    // `hit.distance` is how far the sphere's centre travelled, not how far away `hit.point` is.
    static bool SphereCast(Scene& s, const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, LayerMask mask = {}, QTI q = QTI::Ignore) {
        return PhysicsWorld::Of(s).SphereCast(origin, radius, direction, hit, maxDistance, mask, q);
    }
    // The two points are the centres of the round ends, so the capsule reaches `radius` beyond
    // each.
    static bool CapsuleCast(Scene& s, const Vec3& point1, const Vec3& point2, float radius,
                            const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                            LayerMask mask = {}, QTI q = QTI::Ignore) {
        return PhysicsWorld::Of(s).CapsuleCast(point1, point2, radius, direction, hit, maxDistance, mask, q);
    }
    static std::vector<Collider*> OverlapSphere(Scene& s, const Vec3& center, float radius,
                                                LayerMask mask = {}, QTI q = QTI::Ignore) {
        return PhysicsWorld::Of(s).OverlapSphere(center, radius, mask, q);
    }
    // Works in both directions, so the order of the layers is irrelevant. A layer outside 0..31
    // logs a warning and changes nothing.
    static void IgnoreLayerCollision(Scene& s, int layerA, int layerB, bool ignore = true) {
        PhysicsWorld::Of(s).IgnoreLayerCollision(layerA, layerB, ignore);
    }
    // Layers outside 0..31 count as colliding, so this returns false for them.
    static bool GetIgnoreLayerCollision(Scene& s, int layerA, int layerB) {
        return PhysicsWorld::Of(s).GetIgnoreLayerCollision(layerA, layerB);
    }
};

/// Registers every physics component class, so scene files can name them.
void RegisterPhysicsTypes(TypeRegistry& types);

}  // namespace nb
