#include "platform/physics/ray_shapes.h"

#include <cmath>
#include <limits>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace nb {

namespace {

constexpr btScalar kNone = std::numeric_limits<btScalar>::infinity();

/// A ray in the shape's own space: p + t d for t in [0, 1].
struct LocalRay {
    btVector3 p;
    btVector3 d;
};

/// First entry into a box of half extents h, or kNone; `n` is the face entered through.
btScalar EnterBox(const LocalRay& r, const btVector3& h, btVector3& n) {
    btScalar enter = -kNone;
    btScalar exit = kNone;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar p = r.p[i];
        const btScalar d = r.d[i];
        if (std::abs(d) < btScalar(1e-12)) {
            if (p < -h[i] || p > h[i]) return kNone;
            continue;
        }
        btScalar t0 = (-h[i] - p) / d;
        btScalar t1 = (h[i] - p) / d;
        btScalar s = -1;  // entering through the low face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return kNone;
    }
    // Starting inside (or every slab parallel, which is inside too): not a hit.
    if (axis < 0 || enter < 0) return kNone;
    n.setZero();
    n[axis] = side;
    return enter;
}

/// First entry into a sphere of radius `radius` at `c`, or kNone.
btScalar EnterSphere(const LocalRay& r, const btVector3& c, btScalar radius, btVector3& n) {
    const btVector3 m = r.p - c;
    const btScalar a = r.d.length2();
    const btScalar b = m.dot(r.d);
    const btScalar k = m.length2() - radius * radius;
    if (k < 0 || a <= 0 || b > 0) return kNone;  // inside, no direction, or heading away
    const btScalar disc = b * b - a * k;
    if (disc < 0) return kNone;
    const btScalar t = (-b - std::sqrt(disc)) / a;
    n = (m + r.d * t) / radius;
    return t;
}

/// First entry into a capsule standing along `axis`: the union of a cylinder and two end
/// spheres, entered first where the earliest of the three is.
btScalar EnterCapsule(const LocalRay& r, int axis, btScalar radius, btScalar halfHeight, btVector3& n) {
    // Inside: closer to the segment than the radius.
    btVector3 onAxis(0, 0, 0);
    onAxis[axis] = std::clamp(r.p[axis], -halfHeight, halfHeight);
    if ((r.p - onAxis).length2() < radius * radius) return kNone;

    btScalar best = kNone;
    btVector3 p = r.p, d = r.d;
    p[axis] = 0;
    d[axis] = 0;
    const btScalar a = d.length2();
    if (a > btScalar(1e-12)) {
        const btScalar b = p.dot(d);
        const btScalar disc = b * b - a * (p.length2() - radius * radius);
        if (disc >= 0) {
            const btScalar t = (-b - std::sqrt(disc)) / a;
            const btScalar along = r.p[axis] + r.d[axis] * t;
            if (t >= 0 && std::abs(along) <= halfHeight) {
                best = t;
                n = (p + d * t) / radius;
            }
        }
    }
    for (const btScalar end : {-halfHeight, halfHeight}) {
        btVector3 c(0, 0, 0);
        c[axis] = end;
        btVector3 cn;
        const btScalar t = EnterSphere(r, c, radius, cn);
        if (t < best) {
            best = t;
            n = cn;
        }
    }
    return best;
}

/// kNone for a miss, a negative value for a shape without a closed form.
btScalar EnterPrimitive(const btCollisionShape& shape, const LocalRay& r, btVector3& n) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return EnterBox(r, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), n);
        case SPHERE_SHAPE_PROXYTYPE:
            return EnterSphere(r, btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(),
                               n);
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            return EnterCapsule(r, c.getUpAxis(), c.getRadius(), c.getHalfHeight(), n);
        }
        default:
            return -1;
    }
}

bool IsPrimitive(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

LocalRay ToLocal(const btTransform& pose, const btVector3& from, const btVector3& to) {
    const btVector3 p = pose.invXform(from);
    return {p, pose.invXform(to) - p};
}

}  // namespace

RayShapeTest RayTestShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                          const btVector3& to, btScalar maxFraction, RayShapeHit& hit) {
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const int n = compound.getNumChildShapes();
        for (int i = 0; i < n; ++i)
            if (!IsPrimitive(*compound.getChildShape(i))) return RayShapeTest::Unsupported;
        btScalar best = kNone;
        for (int i = 0; i < n; ++i) {
            const btTransform childPose = pose * compound.getChildTransform(i);
            btVector3 normal;
            const btScalar t =
                EnterPrimitive(*compound.getChildShape(i), ToLocal(childPose, from, to), normal);
            if (t < best) {
                best = t;
                hit.normal = childPose.getBasis() * normal;
                hit.child = i;
            }
        }
        if (best >= maxFraction || best > 1) return RayShapeTest::Miss;
        hit.fraction = best;
        return RayShapeTest::Hit;
    }
    if (!IsPrimitive(shape)) return RayShapeTest::Unsupported;
    btVector3 normal;
    const btScalar t = EnterPrimitive(shape, ToLocal(pose, from, to), normal);
    if (t >= maxFraction || t > 1) return RayShapeTest::Miss;
    hit.fraction = t;
    hit.normal = pose.getBasis() * normal;
    hit.child = -1;
    return RayShapeTest::Hit;
}

}  // namespace nb
