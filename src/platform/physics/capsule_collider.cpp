/*
 * Sizes a capsule under non-uniform scale: its own axis scales the height, and the larger of the
 * other two scales the radius. The shape, bounds and point test all follow this rule, so a change
 * to it must reach BuildShape as well as the World methods.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

namespace nb {

namespace {
// The result indexes vector components, so the enum values must match x = 0, y = 1, z = 2.
int Axis(CapsuleDirection d) {
    return static_cast<int>(d);
}
}  // namespace

void CapsuleCollider::SetRadius(float r) {
    radius_ = std::max(0.0f, r);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = std::max(0.0f, h);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection d) {
    direction_ = d;
    ShapeChanged();
}

float CapsuleCollider::WorldRadius() const {
    const Vec3 s = glm::abs(transform().lossyScale());
    const int a = Axis(direction_);
    return radius_ * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
}

float CapsuleCollider::WorldHalfSegment() const {
    const float h = height_ * std::abs(transform().lossyScale()[Axis(direction_)]);
    return std::max(0.0f, h * 0.5f - WorldRadius());
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale) {
    const Vec3 s = glm::abs(scale);
    const int a = Axis(direction_);
    const float r = std::max(1e-4f, radius_ * std::max(s[(a + 1) % 3], s[(a + 2) % 3]));
    // Bullet wants the length between cap centres: height 2 and radius 0.5 give 1. A short capsule
    // gives 0, a sphere.
    const float cylinder = std::max(0.0f, height_ * s[a] - 2 * r);
    switch (direction_) {
        case CapsuleDirection::X:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case CapsuleDirection::Z:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        case CapsuleDirection::Y:
            break;
    }
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

Bounds CapsuleCollider::LocalBounds() const {
    const Vec3 s = glm::max(glm::abs(transform().lossyScale()), Vec3(1e-6f));
    // Dividing by scale turns world lengths back into local ones; the 1e-6 floor avoids dividing
    // by zero.
    Vec3 half = Vec3(WorldRadius()) / s;
    const int a = Axis(direction_);
    half[a] = (WorldHalfSegment() + WorldRadius()) / s[a];
    return {center() - half, center() + half};
}

bool CapsuleCollider::ContainsPoint(const Vec3& worldPoint) const {
    Vec3 p = ToShapeSpace(worldPoint);
    const int a = Axis(direction_);
    const float h = WorldHalfSegment();
    // Leaves the distance past the nearer cap centre, or 0 between them: 0.8 with h 0.5 becomes
    // 0.3.
    p[a] = std::max(0.0f, std::abs(p[a]) - h);
    const float r = WorldRadius();
    return glm::dot(p, p) <= r * r;
}

}  // namespace nb
