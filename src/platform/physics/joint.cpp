/*
 * Registers joints with the physics world and builds the Bullet constraint for each joint kind.
 * The base class only forwards enabling, disabling and reconnecting; Create supplies the
 * constraint from two bodies and their local frames. Limits are stored in degrees and converted to
 * radians here.
 */
#include "platform/physics/joint.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/character_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace nb {

Joint::Joint() = default;

Joint::~Joint() {
    if (world_) world_->RemoveJoint(*this);
}

void Joint::OnEnable() {
    PhysicsWorld::Of(scene()).AddJoint(*this);
}

void Joint::OnDisable() {
    if (world_) world_->RemoveJoint(*this);
}

void Joint::Reconnect() {
    if (world_) world_->ReconnectJoint(*this);
}

std::unique_ptr<btTypedConstraint> HingeJoint::Create(btRigidBody& a, btRigidBody& b,
                                                      const btTransform& frameA, const btTransform& frameB) {
    // Bullet hinges turn about the frame's z; ours about x (the joint axis): turn z onto x.
    const btTransform zToX(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    // A quarter turn about y carries (0, 0, 1) to (1, 0, 0). Both frames get it, so their relative
    // pose is unchanged.
    auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA * zToX, frameB * zToX, false);
    // Without this call the hinge turns freely.
    if (useLimits) hinge->setLimit(glm::radians(minLimit), glm::radians(maxLimit));
    return hinge;
}

std::unique_ptr<btTypedConstraint> CharacterJoint::Create(btRigidBody& a, btRigidBody& b,
                                                          const btTransform& frameA,
                                                          const btTransform& frameB) {
    auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
    // Limits of -20 and 70 give a span of 70, so the joint can also twist to -70.
    const float twist = std::max(std::abs(lowTwistLimit), std::abs(highTwistLimit));
    cone->setLimit(glm::radians(swing1Limit), glm::radians(swing2Limit), glm::radians(twist));
    return cone;
}

}  // namespace nb
