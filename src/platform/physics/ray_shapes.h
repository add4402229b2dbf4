#pragma once
// Exact ray tests against the primitive shapes colliders build: boxes, spheres, capsules and
// compounds of them. Bullet tests a ray against any convex shape with an iterative convex cast
// (about two thousand instructions for a box, and only to a tolerance); these have closed forms.
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

class btCollisionShape;

namespace nb {

struct RayShapeHit {
    btScalar fraction = 1;      // along from..to
    btVector3 normal{0, 0, 0};  // world space, facing the ray
    int child = -1;             // compound child index, -1 for a plain shape
};

enum class RayShapeTest {
    Miss,
    Hit,
    /// No closed form for this shape (meshes and the like): ask Bullet.
    Unsupported,
};

/// The first entry of the ray from..to (world space) into `shape` at `pose`, before
/// `maxFraction`. A ray that starts inside a shape does not hit it.
RayShapeTest RayTestShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                          const btVector3& to, btScalar maxFraction, RayShapeHit& hit);

}  // namespace nb
