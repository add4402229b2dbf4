#pragma once
#include "platform/physics/joint.h"

namespace nb {

/// A hinge (knee, elbow): the bodies turn about `axis` only, optionally between two angles.
class HingeJoint : public Joint {
    NB_COMPONENT(HingeJoint)

    bool useLimits = false;
    /// Degrees about `axis`, measured from the pose at connection.
    float minLimit = -45;
    float maxLimit = 45;

    static void Describe(TypeBuilder<HingeJoint>& t) {
        t.Inherit<Joint>()
            .Field("useLimits", &HingeJoint::useLimits)
            .Field("minLimit", &HingeJoint::minLimit)
            .Field("maxLimit", &HingeJoint::maxLimit);
    }

  protected:
    std::unique_ptr<btTypedConstraint> Create(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) override;
};

}  // namespace nb
