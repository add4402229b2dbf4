/*
 * Links a shape component to the physics world that simulates it. Enabling registers the collider,
 * and setters that alter the shape go through ShapeChanged so that the world rebuilds it; while
 * world_ is null they only store the value. The queries convert between world, object and shape
 * space using the current transform.
 */
#include "platform/physics/collider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace nb {

Collider::Collider() = default;
Collider::~Collider() {
    DetachFromWorld();
}

void Collider::DetachFromWorld() {
    if (world_) world_->RemoveCollider(*this, false);
    // The collision object keeps a raw pointer to the shape, so it goes first.
    object_.reset();
    shape_.reset();
}

void Collider::OnEnable() {
    PhysicsWorld::Of(scene()).AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this, true);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vec3& c) {
    center_ = c;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (world_) world_->RebuildCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (world_) return body_;
    // Not simulated right now: the body it would join.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
    }
    return nullptr;
}

const std::string& Collider::tag() const {
    return gameObject().tag();
}
bool Collider::CompareTag(std::string_view t) const {
    return gameObject().CompareTag(t);
}

Vec3 Collider::ShapePosition() const {
    return transform().TransformPoint(center_);
}

Vec3 Collider::ToShapeSpace(const Vec3& worldPoint) const {
    // Only position and rotation are undone, so distances stay in world units.
    return glm::inverse(transform().rotation()) * (worldPoint - ShapePosition());
}

Bounds Collider::bounds() const {
    const Bounds local = LocalBounds();
    const Mat4& m = transform().localToWorldMatrix();
    Bounds out{Vec3(m * Vec4(local.min, 1)), Vec3(m * Vec4(local.min, 1))};
    // The bits of i pick the corner: 5 takes max x, min y, max z. Rotation can make any of the
    // eight the extreme one.
    for (int i = 1; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                          (i & 4) ? local.max.z : local.min.z};
        out.Encapsulate(Vec3(m * Vec4(corner, 1)));
    }
    return out;
}

}  // namespace nb
