#pragma once
#include "platform/physics/joint.h"

namespace nb {

/// A ball joint with a cone limit (shoulders, hips, spine, neck): twist about `axis` and swing
/// about `swingAxis` and the axis normal to both. Bullet's cone-twist limit is symmetric, so
/// the twist span is the larger of |lowTwistLimit| and |highTwistLimit|.
class CharacterJoint : public Joint {
    NB_COMPONENT(CharacterJoint)

    Vec3 swingAxis{0, 1, 0};
    /// Degrees.
    float lowTwistLimit = -20;
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;

    static void Describe(TypeBuilder<CharacterJoint>& t) {
        t.Inherit<Joint>()
            .Field("swingAxis", &CharacterJoint::swingAxis)
            .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
            .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
            .Field("swing1Limit", &CharacterJoint::swing1Limit)
            .Field("swing2Limit", &CharacterJoint::swing2Limit);
    }

  protected:
    std::unique_ptr<btTypedConstraint> Create(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) override;
    Vec3 SecondaryAxis() const override { return swingAxis; }
};

}  // namespace nb
