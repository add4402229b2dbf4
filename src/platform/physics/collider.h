#pragma once
// Base of every collision shape. A collider belongs to the nearest enabled Rigidbody on its
// object or up its hierarchy; with none it is static. Solid colliders of a body are children
// of the body's compound shape; triggers (and mesh colliders) get a collision object of their
// own that follows their transform. Enabling and disabling the component adds and removes the
// shape; disabling or destroying a collider that is inside a trigger sends the trigger exit.
//
// The shape is sized from the fields and the object's world scale (lossyScale); a change of
// either rebuilds it. Its tag and layer are those of its object.
#include <memory>

#include "platform/core/core.h"
#include "platform/physics/bounds.h"
#include "platform/physics/physics_actor.h"
#include "platform/physics/physics_types.h"

class btCollisionShape;
class btCollisionObject;

namespace nb {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
    NB_COMPONENT(Collider)

    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    /// Triggers report enter/stay/exit and never push anything.
    void SetIsTrigger(bool trigger);
    /// Shape centre in the object's local space.
    Vec3 center() const { return center_; }
    void SetCenter(const Vec3& c);

    /// World-space box around the shape.
    Bounds bounds() const;
    /// The body this collider is part of (or rides on, for a trigger), or nullptr if static.
    Rigidbody* attachedRigidbody() const;
    /// True when the world point lies inside the shape (mesh colliders: never).
    virtual bool ContainsPoint(const Vec3& worldPoint) const = 0;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;
    /// Whether the world simulates this collider now.
    bool IsRegistered() const { return world_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Collider>& t) {
        t.Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
    }

  protected:
    Collider();
    /// A new Bullet shape for the current fields and world scale `scale`.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) = 0;
    /// Corners of the shape's box in the object's local (unscaled) space.
    virtual Bounds LocalBounds() const = 0;
    /// Static-only shapes never join a body's compound (triangle meshes).
    virtual bool StaticOnly() const { return false; }
    /// Call after a field that changes the shape was set.
    void ShapeChanged();
    /// Leaves the world without events (destructors of derived classes call it first, so no
    /// Bullet object outlives the data it points into).
    void DetachFromWorld();
    /// World pose of the shape (centre, object rotation).
    Vec3 ShapePosition() const;
    /// Point in shape space (centre-relative, rotated, unscaled) from world space.
    Vec3 ToShapeSpace(const Vec3& worldPoint) const;

  private:
    friend class PhysicsWorld;
    friend class ContactTracker;

    bool isTrigger_ = false;
    Vec3 center_{};

    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;
    PhysicsActor actor_;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;
    Vec3 builtScale_{1, 1, 1};
    std::uint64_t seenVersion_ = 0;
    std::uint32_t syncPass_ = 0;  // the world's sync pass that last visited it
    int childIndex_ = -1;
    std::uint32_t id_ = 0;
};

}  // namespace nb
