/*
 * Turns the radius and the object's scale into a Bullet sphere, local bounds and a point test. A
 * sphere cannot stretch, so all three use the scale's largest absolute axis.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

namespace nb {

namespace {
float MaxAbs(const Vec3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}
}  // namespace

void SphereCollider::SetRadius(float r) {
    radius_ = std::max(0.0f, r);
    ShapeChanged();
}

float SphereCollider::WorldRadius() const {
    return radius_ * MaxAbs(transform().lossyScale());
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale) {
    return std::make_unique<btSphereShape>(std::max(1e-4f, radius_ * MaxAbs(scale)));
}

Bounds SphereCollider::LocalBounds() const {
    // In local units: the world radius divided back by each axis' scale.
    const Vec3 s = glm::max(glm::abs(transform().lossyScale()), Vec3(1e-6f));
    // With radius 1 and scale (1, 2, 4) the world radius is 4 and r is (4, 2, 1), which scales
    // back to 4 on each axis.
    const Vec3 r = Vec3(WorldRadius()) / s;
    return {center() - r, center() + r};
}

bool SphereCollider::ContainsPoint(const Vec3& worldPoint) const {
    const float r = WorldRadius();
    const Vec3 d = worldPoint - ShapePosition();
    return glm::dot(d, d) <= r * r;
}

}  // namespace nb
