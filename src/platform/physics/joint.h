#pragma once
// Base of the ragdoll joints: connects the Rigidbody on this object to `connectedBody` (or to
// a fixed point in the world when that is empty). The joint frame sits at `anchor` in this
// object's local space with its main axis along `axis`; the connected body's frame is taken
// from the pose both bodies have when the joint is made. The joint exists while both bodies
// are simulated; it survives switching the bodies between kinematic and dynamic.
#include <memory>

#include "platform/core/core.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace nb {

class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
    NB_COMPONENT(Joint)

    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    Vec3 anchor{};
    Vec3 axis{1, 0, 0};
    /// Whether the two joined bodies still collide with each other.
    bool enableCollision = false;

    /// True while the Bullet constraint exists.
    bool IsConnected() const { return constraint_ != nullptr; }
    /// Drops and rebuilds the constraint at the next step (after changing fields at run time).
    void Reconnect();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Joint>& t) {
        t.Field("connectedBody", &Joint::connectedBody)
            .Field("anchor", &Joint::anchor)
            .Field("axis", &Joint::axis)
            .Field("enableCollision", &Joint::enableCollision);
    }

  protected:
    Joint();
    /// The Bullet constraint between `a` and `b` (b is Bullet's fixed body for a world joint),
    /// with frames given in each body's local space.
    virtual std::unique_ptr<btTypedConstraint> Create(btRigidBody& a, btRigidBody& b,
                                                      const btTransform& frameA,
                                                      const btTransform& frameB) = 0;
    /// Frame basis: x along `axis`, y along the second axis a joint kind uses.
    virtual Vec3 SecondaryAxis() const { return {0, 1, 0}; }

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btTypedConstraint> constraint_;
    Rigidbody* bodyA_ = nullptr;
    Rigidbody* bodyB_ = nullptr;
    bool inWorld_ = false;  // in Bullet's world (only while one of its bodies is simulated)
};

}  // namespace nb
