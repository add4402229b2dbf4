/*
 * Carries a body's settings, velocities and forces from the component to its Bullet body. A
 * setting is stored in its member first; while world_ is set it is then passed on, through an
 * Apply method or, for isKinematic_, through the world. The Apply methods read those members, so
 * the member must be written before the call. They also chain: ApplyKinematic runs ApplyMassProps
 * and ApplyGravity, and ApplyMassProps runs ApplyFactors. Velocities go straight to body_, or into
 * the pending fields while there is none, and the pose is read from the transform rather than from
 * Bullet.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/collider.h"
#include "platform/physics/coordinates.h"
#include "platform/physics/physics_world.h"

namespace nb {

namespace {
// Must stay above zero: AddForce divides by the mass, and Bullet takes mass 0 to mean an immovable
// body.
constexpr float kMinMass = 1e-4f;

/// Bullet scales velocity by (1 - damping)^dt; we want 1 / (1 + drag * dt) per step.
float DampingFor(float drag, float dt) {
    // Without drag there is nothing to damp, and a dt of zero would divide by zero in the exponent
    // below.
    if (drag <= 0 || dt <= 0) return 0;
    // Solves (1 - damping)^dt = 1 / (1 + drag * dt) for 1 - damping. With drag 1 and dt 0.02, keep
    // is 1.02^-50, about 0.37, so damping is about 0.63; over one step 0.37^0.02 gives 0.98, which
    // is 1 / 1.02.
    const float keep = std::pow(1.0f + drag * dt, -1.0f / dt);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (world_) world_->RemoveBody(*this, false);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(scene()).AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(*this, true);
}

void Rigidbody::SetMass(float mass) {
    mass_ = std::max(mass, kMinMass);
    if (world_) ApplyMassProps();
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(0.0f, drag);
    if (world_) ApplyDamping(world_->stepDt());
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    if (world_) ApplyDamping(world_->stepDt());
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity_ = on;
    if (world_) ApplyGravity();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    if (world_) ApplyFactors();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    const auto bits = static_cast<std::uint32_t>(constraints_);
    const auto rot = static_cast<std::uint32_t>(RigidbodyConstraints::FreezeRotation);
    // Touches only the bits in FreezeRotation, so position freezes survive; unfreezing also clears
    // a rotation axis that was frozen singly through SetConstraints.
    SetConstraints(static_cast<RigidbodyConstraints>(freeze ? (bits | rot) : (bits & ~rot)));
}

Vec3 Rigidbody::velocity() const {
    return body_ ? FromBt(body_->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!body_) {
        pendingVelocity_ = v;
        return;
    }
    if (isKinematic_) return;
    body_->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so a nonzero velocity has to wake it; setting zero
    // lets it sleep on.
    if (glm::dot(v, v) > 0) body_->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? FromBt(body_->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!body_) {
        pendingAngularVelocity_ = w;
        return;
    }
    if (isKinematic_) return;
    body_->setAngularVelocity(ToBt(w));
    if (glm::dot(w, w) > 0) body_->activate(true);
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}

void Rigidbody::SetPosition(const Vec3& p) {
    transform().SetPosition(p);
    if (world_) world_->SyncForQuery(QueryTriggerInteraction::Ignore);
}

void Rigidbody::SetRotation(const Quat& q) {
    transform().SetRotation(q);
    if (world_) world_->SyncForQuery(QueryTriggerInteraction::Ignore);
}

// Kinematic bodies follow their transform with a velocity derived by the step; dynamic bodies
// are teleported when the step sees their transform moved.
void Rigidbody::MovePosition(const Vec3& p) {
    transform().SetPosition(p);
}
void Rigidbody::MoveRotation(const Quat& q) {
    transform().SetRotation(q);
}

// Without a body, the two instant modes add to the pending velocity (an impulse of 10 on mass 2
// adds 5 m/s), while Force and Acceleration are dropped because they need a step to act over.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic_) return;
    if (!body_) {
        if (mode == ForceMode::Impulse) pendingVelocity_ += force / mass_;
        if (mode == ForceMode::VelocityChange) pendingVelocity_ += force;
        return;
    }
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides the force by the mass again, so the mass cancels out.
            body_->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity ignores the linear factor, unlike the force and impulse calls, so
            // frozen axes are masked out here.
            body_->setLinearVelocity(body_->getLinearVelocity() + f * body_->getLinearFactor());
            break;
    }
    body_->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic_ || !body_) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(t);
            break;
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(t);
            break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange: {
            // Mass-independent: an angular acceleration (per second) or an instant change.
            const btVector3 dw = t * body_->getAngularFactor();
            if (mode == ForceMode::VelocityChange) {
                body_->setAngularVelocity(body_->getAngularVelocity() + dw);
            } else {
                // Torque is inertia times angular acceleration, but the inertia is known only
                // along the body's own axes. The acceleration is turned into those axes, scaled
                // per axis and turned back: 3 rad/s² about a local axis with inertia 2 needs a
                // torque of 6.
                const btVector3 inertia = body_->getLocalInertia();
                const btMatrix3x3& basis = body_->getWorldTransform().getBasis();
                const btVector3 local = basis.transpose() * dw;
                body_->applyTorque(basis * (local * inertia));
            }
            break;
        }
    }
    body_->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    AddTorque(rotation() * torque, mode);
}

void Rigidbody::Sleep() {
    if (!body_ || isKinematic_) return;
    // Cleared before sleeping so that the body does not resume its old motion when something wakes
    // it.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (body_) body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return body_ && !isKinematic_ && body_->getActivationState() == ISLAND_SLEEPING;
}

// --- applying settings to the Bullet body ------------------------------------------------------

void Rigidbody::ApplyMassProps() {
    if (!body_) return;
    if (isKinematic_) {
        // Mass 0 gives the body infinite inertia in Bullet, so contacts cannot push it.
        body_->setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        // A solid sphere's inertia is 2/5 * m * r², so r = 0.5 gives the factor 0.4 * 0.25 = 0.1.
        // Leaving it at zero would stop Bullet from turning the body at all.
        if (solids_.empty()) {
            // No shape: inertia of a 0.5 m sphere, so forces still turn it sensibly.
            inertia.setValue(0.1f * mass_, 0.1f * mass_, 0.1f * mass_);
        } else {
            body_->getCollisionShape()->calculateLocalInertia(mass_, inertia);
        }
        body_->setMassProps(mass_, inertia);
    }
    // setMassProps changes only the local inertia; the world-space tensor the solver uses has to
    // be rebuilt from it.
    body_->updateInertiaTensor();
    ApplyFactors();
}

void Rigidbody::ApplyDamping(float dt) {
    if (!body_) return;
    // Records the step length the damping was worked out for, since the same drag gives another
    // damping at another dt.
    dampingDt_ = dt;
    body_->setDamping(DampingFor(drag_, dt), DampingFor(angularDrag_, dt));
}

void Rigidbody::ApplyFactors() {
    if (!body_) return;
    using C = RigidbodyConstraints;
    // A factor of 0 cancels motion on that world axis and 1 leaves it free, so FreezePositionY
    // alone gives a linear factor of (1, 0, 1).
    auto keep = [this](C flag) { return HasFlag(constraints_, flag) ? btScalar(0) : btScalar(1); };
    body_->setLinearFactor(
        btVector3(keep(C::FreezePositionX), keep(C::FreezePositionY), keep(C::FreezePositionZ)));
    body_->setAngularFactor(
        btVector3(keep(C::FreezeRotationX), keep(C::FreezeRotationY), keep(C::FreezeRotationZ)));
}

void Rigidbody::ApplyGravity() {
    if (!body_) return;
    int flags = body_->getFlags();
    if (useGravity_ && !isKinematic_ && world_) {
        body_->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(ToBt(world_->gravity()));
    } else {
        // Zero gravity alone would not last: Bullet overwrites a body's gravity when the body is
        // added to a world or the world's gravity changes, unless this flag is set.
        body_->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0, 0, 0));
    }
}

// Has to be applied again when solids_ becomes empty or stops being so. The state is forced
// because Bullet's plain setActivationState cannot leave either of the two DISABLE states.
void Rigidbody::ApplyActivation() {
    if (!body_ || !isKinematic_) return;
    // A bare kinematic body (a bone's) is placed from its transform alone and touches
    // nothing: Bullet need not visit it each step.
    body_->forceActivationState(solids_.empty() ? DISABLE_SIMULATION : DISABLE_DEACTIVATION);
}

void Rigidbody::ApplyKinematic() {
    if (!body_) return;
    int flags = body_->getCollisionFlags();
    if (isKinematic_) {
        body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        ApplyActivation();
    } else {
        body_->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Start from rest where the animation left the body, not with the last kinematic speed.
        body_->setInterpolationWorldTransform(body_->getWorldTransform());
        // Forced first, because activate() cannot bring the body out of the DISABLE state that
        // ApplyActivation gave it while kinematic.
        body_->forceActivationState(ACTIVE_TAG);
        body_->activate(true);
    }
    // Needed in both directions: turning kinematic sets mass 0, and turning dynamic must bring
    // mass_ and its inertia back or the body would stay immovable.
    ApplyMassProps();
    ApplyGravity();
}

}  // namespace nb
