#pragma once
// A simulated body: the colliders on its object and on child objects (down to the next body)
// form one compound shape. Dynamic bodies are moved by the physics step, which writes their
// pose back to the transform; kinematic bodies follow their transform (the step derives their
// velocity from how far the transform moved, so they push dynamic bodies properly). Writing a
// dynamic body's transform teleports it at the next step.
//
// The body's centre of mass is its object's origin. Values set before the body joins its
// scene's PhysicsWorld (OnEnable) are kept and applied then.
#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics_actor.h"
#include "platform/physics/physics_types.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace nb {

class Collider;
class PhysicsWorld;

class Rigidbody : public Component {
    NB_COMPONENT(Rigidbody)

    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    /// Kilograms; values at or below zero are raised to a small positive mass.
    void SetMass(float mass);
    /// Linear drag per second: each step scales velocity by 1 / (1 + drag * dt).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    /// Kinematic bodies follow their transform and are not pushed by anything.
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return constraints_; }
    /// Freezes movement or rotation about world axes.
    void SetConstraints(RigidbodyConstraints c);
    bool freezeRotation() const { return HasFlag(constraints_, RigidbodyConstraints::FreezeRotation); }
    void SetFreezeRotation(bool freeze);

    /// m/s in world space.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    /// rad/s in world space.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    float speed() const { return glm::length(velocity()); }

    /// The body's pose (its object's world pose).
    Vec3 position() const;
    Quat rotation() const;
    /// Teleports the body and its object at once.
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    /// Moves toward a pose by the next step: kinematic bodies get the velocity that takes them
    /// there (and push what is in the way); dynamic ones are teleported.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// The force in the body's own axes.
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// Puts the body to sleep until something touches it or WakeUp is called.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    /// The solid colliders that make up this body's shape, in child order.
    const std::vector<Collider*>& colliders() const { return solids_; }
    /// The world this body is in, or nullptr while it is not simulated.
    PhysicsWorld* world() const { return world_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Rigidbody>& t) {
        t.Field("mass", &Rigidbody::mass_)
            .Field("drag", &Rigidbody::drag_)
            .Field("angularDrag", &Rigidbody::angularDrag_)
            .Field("useGravity", &Rigidbody::useGravity_)
            .Field("isKinematic", &Rigidbody::isKinematic_)
            .Field("constraints", &Rigidbody::constraints_)
            .Method("Sleep", &Rigidbody::Sleep)
            .Method("WakeUp", &Rigidbody::WakeUp);
    }

  private:
    friend class PhysicsWorld;
    friend class ContactTracker;
    void ApplyMassProps();
    void ApplyDamping(float dt);
    void ApplyFactors();
    void ApplyGravity();
    void ApplyKinematic();
    void ApplyActivation();

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;

    // Kept while the body is not in a world.
    Vec3 pendingVelocity_{};
    Vec3 pendingAngularVelocity_{};

    PhysicsWorld* world_ = nullptr;
    PhysicsActor actor_;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btCollisionShape> empty_;
    std::vector<Collider*> solids_;
    std::vector<Collider*> triggers_;
    std::uint64_t seenVersion_ = 0;
    std::uint32_t syncPass_ = 0;  // the world's sync pass that last visited it
    Vec3 preStepVelocity_{};
    float dampingDt_ = 0;
    bool shapeStale_ = false;
    int depth_ = 0;
};

}  // namespace nb
