/*
 * Turns the local size into a Bullet box, local bounds and a point test. Scale enters in
 * BuildShape and ContainsPoint, while LocalBounds stays unscaled.
 */
#include "platform/physics/box_collider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

#include "platform/physics/coordinates.h"

namespace nb {

void BoxCollider::SetSize(const Vec3& s) {
    size_ = s;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale) {
    // Bullet takes half extents; abs handles mirrored scales and the floor keeps a flat box from
    // having zero thickness.
    const Vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, Vec3(1e-4f));
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet keeps its margin inside the box; small boxes (fists, blades) need a smaller one.
    const float minHalf = std::min({half.x, half.y, half.z});
    // A smallest half extent of 0.05 gives a margin of 0.01; from 0.2 upwards it stays 0.04.
    box->setMargin(std::min(btScalar(0.04), btScalar(minHalf * 0.2f)));
    return box;
}

Bounds BoxCollider::LocalBounds() const {
    return {center() - size_ * 0.5f, center() + size_ * 0.5f};
}

bool BoxCollider::ContainsPoint(const Vec3& worldPoint) const {
    const Vec3 p = glm::abs(ToShapeSpace(worldPoint));
    const Vec3 half = glm::abs(size_ * transform().lossyScale()) * 0.5f;
    return p.x <= half.x && p.y <= half.y && p.z <= half.z;
}

}  // namespace nb
