#pragma once
// How positions and rotations cross into Bullet and Recast/Detour, in one place.
//
// Our world is left-handed, y-up, +z forward, metres. Neither library has a handedness of its
// own: Bullet's vectors, quaternions and matrices are plain linear algebra, and Recast only
// needs "up" to be +y, which ours is. So every position, direction and quaternion passes
// through unchanged, component for component, in both directions; nothing is mirrored.
//
// The one place where orientation conventions show is triangle winding, because both
// libraries derive a face normal as cross(b - a, c - a):
//   - Recast treats a triangle as floor when that normal points up (+y). The navmesh baker
//     builds its own triangles from colliders with outward normals under this formula; mesh
//     colliders must list their triangles the same way (a floor's cross(b-a, c-a) points up).
//   - Bullet's static triangle meshes collide from both sides, so winding does not matter
//     for physics.
// Capsules: Bullet's btCapsuleShape stands along its local y; our CapsuleCollider's direction
// (x, y or z) picks btCapsuleShapeX / btCapsuleShape / btCapsuleShapeZ, so no extra rotation
// is applied.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/core/math.h"

namespace nb {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
/// glm stores (w, x, y, z); Bullet takes (x, y, z, w). Same rotation.
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBtQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

}  // namespace nb
