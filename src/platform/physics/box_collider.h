/*
 * Stores a box's size before scale, so the scale is applied when a shape is built or a point is
 * tested. Changes made through SetSize also call ShapeChanged after storing the value.
 */
#pragma once
#include "platform/physics/collider.h"

namespace nb {

/// A box of `size` (local, before scale) around `center`.
class BoxCollider : public Collider {
    NB_COMPONENT(BoxCollider)

    Vec3 size() const { return size_; }
    void SetSize(const Vec3& s);
    bool ContainsPoint(const Vec3& worldPoint) const override;

    static void Describe(TypeBuilder<BoxCollider>& t) {
        t.Inherit<Collider>().Field("size", &BoxCollider::size_);
    }

  protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;
    Bounds LocalBounds() const override;

  private:
    Vec3 size_{1, 1, 1};
};

}  // namespace nb
