#pragma once
#include "platform/physics/collider.h"

namespace nb {

/// A capsule of total `height` (end to end, caps included) and `radius` standing along a local
/// axis through `center`. A height below twice the radius makes a sphere.
class CapsuleCollider : public Collider {
    NB_COMPONENT(CapsuleCollider)

    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    CapsuleDirection direction() const { return direction_; }
    void SetDirection(CapsuleDirection d);
    bool ContainsPoint(const Vec3& worldPoint) const override;

    /// Radius and half the distance between the cap centres, after the object's scale.
    float WorldRadius() const;
    float WorldHalfSegment() const;

    static void Describe(TypeBuilder<CapsuleCollider>& t) {
        t.Inherit<Collider>()
            .Field("radius", &CapsuleCollider::radius_)
            .Field("height", &CapsuleCollider::height_)
            .Field("direction", &CapsuleCollider::direction_);
    }

  protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;
    Bounds LocalBounds() const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace nb
