#pragma once
#include "platform/physics/collider.h"

namespace nb {

/// A sphere of `radius` around `center`; scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
    NB_COMPONENT(SphereCollider)

    float radius() const { return radius_; }
    void SetRadius(float r);
    /// Radius after the object's scale.
    float WorldRadius() const;
    bool ContainsPoint(const Vec3& worldPoint) const override;

    static void Describe(TypeBuilder<SphereCollider>& t) {
        t.Inherit<Collider>().Field("radius", &SphereCollider::radius_);
    }

  protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;
    Bounds LocalBounds() const override;

  private:
    float radius_ = 0.5f;
};

}  // namespace nb
