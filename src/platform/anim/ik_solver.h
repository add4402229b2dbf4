#pragma once
// Analytic IK on posed transforms, in world space: two-bone limbs (hip-knee-ankle,
// shoulder-elbow-wrist) and a look-at spread over the spine and head.
#include <array>

#include "platform/core/core.h"

namespace nb {

/// Bends `mid` and turns `upper` so that `end` reaches `target`, blended by `weight`
/// (0..1). An unreachable target straightens the limb toward it. `pole` is the direction the
/// middle joint should point when the limb is straight (knee: forward, elbow: back).
void SolveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const Vec3& target, float weight,
                    const Vec3& pole);

struct LookAtChain {
    Transform* spine = nullptr;
    Transform* chest = nullptr;
    Transform* head = nullptr;
    /// Each bone's local axis that looks forward in the rest pose.
    std::array<Vec3, 3> localForward{Vec::forward, Vec::forward, Vec::forward};
};

struct LookAtWeights {
    float weight = 0;
    float body = 0;
    float head = 1;
    float eyes = 0;
    /// 0 lets the look turn all the way round; 1 forbids any turn; 0.5 allows 90 degrees.
    float clamp = 0.5f;
};

/// Turns the chain's bones toward `target`: the body takes `body` of the turn (spine, then
/// chest), the head `head` of what is left; no look turns further than the clamp allows from
/// `forward` (the character's facing).
void SolveLookAt(const LookAtChain& chain, const Vec3& target, const LookAtWeights& w, const Vec3& forward);

}  // namespace nb
