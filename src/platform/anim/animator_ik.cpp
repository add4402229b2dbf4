// The animator's bones, root motion and IK pass.
#include "platform/anim/animator.h"
#include "platform/anim/rig.h"

namespace nb {

namespace {
// The goal's value indexes both ik_ and kLimbs, so the enum's order must match the table's rows.
std::size_t GoalIndex(AvatarIKGoal g) {
    return static_cast<std::size_t>(g);
}

struct LimbBones {
    HumanBone upper, mid, end;
};
// Legs come before arms, because RunIK takes rows 0 and 1 as legs when it picks the bend
// direction.
constexpr LimbBones kLimbs[kIKGoalCount] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};
}  // namespace

// Once bound, the cached handle is the whole answer, even when it yields null. Before that, a
// built rig is asked first, and the search by default bone name covers a missing rig or a bone the
// rig lacks.
Transform* Animator::GetBoneTransform(HumanBone bone) const {
    const auto i = static_cast<std::size_t>(bone);
    if (i >= humanBones_.size()) return nullptr;
    if (binding_.bound()) return humanBones_[i].Get();
    // Not evaluated yet: look it up without remembering.
    if (const Rig* rig = GetComponent<Rig>(); rig && rig->IsBuilt())
        if (Transform* t = rig->GetBone(bone)) return t;
    return FindDescendant(transform(), DefaultBoneName(bone));
}

Vec3 Animator::bodyPosition() const {
    const Transform* hips = GetBoneTransform(HumanBone::Hips);
    return hips ? hips->position() : transform().position();
}

Quat Animator::bodyRotation() const {
    const Transform* hips = GetBoneTransform(HumanBone::Hips);
    return hips ? hips->rotation() : transform().rotation();
}

// Only stores the wish; RunIK moves the hips after its handlers have run. RunIK also clears the
// flag before calling them, so a value set ahead of the pass is dropped.
void Animator::SetBodyPosition(const Vec3& p) {
    bodyPosition_ = p;
    bodyPositionSet_ = true;
}

void Animator::SetIKPosition(AvatarIKGoal goal, const Vec3& p) {
    ik_[GoalIndex(goal)].position = p;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float w) {
    ik_[GoalIndex(goal)].positionWeight = Clamp01(w);
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quat& q) {
    ik_[GoalIndex(goal)].rotation = q;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float w) {
    ik_[GoalIndex(goal)].rotationWeight = Clamp01(w);
}

// With no weight set, the answer is where the animated foot or hand is now. An IK handler can thus
// read the pose first and offset its goal from it.
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    const IKGoal& g = ik_[GoalIndex(goal)];
    if (g.positionWeight > 0) return g.position;
    const Transform* end = GetBoneTransform(kLimbs[GoalIndex(goal)].end);
    return end ? end->position() : transform().position();
}

float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return ik_[GoalIndex(goal)].positionWeight;
}

Quat Animator::GetIKRotation(AvatarIKGoal goal) const {
    const IKGoal& g = ik_[GoalIndex(goal)];
    if (g.rotationWeight > 0) return g.rotation;
    const Transform* end = GetBoneTransform(kLimbs[GoalIndex(goal)].end);
    return end ? end->rotation() : transform().rotation();
}

float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return ik_[GoalIndex(goal)].rotationWeight;
}

void Animator::SetLookAtPosition(const Vec3& p) {
    lookAtPosition_ = p;
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    lookAt_ = {Clamp01(weight), Clamp01(bodyWeight), Clamp01(headWeight), Clamp01(eyesWeight),
               Clamp01(clampWeight)};
}

// The position delta is already in world space and is simply added, while the rotation delta
// multiplies on the right and so turns about the object's own axes. Normalising keeps rounding
// errors from building up over many frames.
void Animator::ApplyBuiltinRootMotion() {
    Transform& t = transform();
    t.SetPositionAndRotation(t.position() + deltaPosition_, glm::normalize(t.rotation() * deltaRotation_));
}

// Turns the local root motion that Advance gathered in root_ into world-space deltas. They are set
// before the handlers run, so OnAnimatorMove can read them. With no rotation, a step of 0.05 in a
// dt of 0.02 gives a velocity of 2.5; a dt of zero gives zero velocity instead of a division by
// zero.
void Animator::RunRootMotion(float dt) {
    deltaPosition_ = transform().rotation() * root_.position;
    deltaRotation_ = AngleAxis(root_.yaw, Vec::up);
    velocity_ = dt > 0 ? deltaPosition_ / dt : Vec::zero;
    bool taken = false;
    for (const auto& c : gameObject().components())
        if ((c->type().hooks & kHookOnAnimatorMove) && c->IsAwake() && c->IsEnabled() &&
            !c->IsPendingDestroy())
            taken = true;
    // One active component with the hook is enough to take over: the built-in motion is then left
    // out even if applyRootMotion is set.
    if (taken)
        gameObject().DispatchHook(kHookOnAnimatorMove, [](Component& c) { c.OnAnimatorMove(); });
    else if (applyRootMotion)
        ApplyBuiltinRootMotion();
}

void Animator::RunIK() {
    bool any = false;
    for (const AnimatorLayerDef& d : live_->layers) any = any || d.ikPass;
    if (!any) return;
    // Goals live for one pass: a handler that sets nothing this frame gets no IK.
    for (IKGoal& g : ik_) g.positionWeight = g.rotationWeight = 0;
    lookAt_.weight = 0;
    bodyPositionSet_ = false;
    // All handlers finish before anything is solved, and the layers share one set of goals, so a
    // later layer's call replaces an earlier one's. The layer count is read again each round
    // because a handler may change live_.
    for (int li = 0; li < static_cast<int>(live_->layers.size()); ++li) {
        if (!live_->layers[static_cast<std::size_t>(li)].ikPass) continue;
        gameObject().DispatchHook(kHookOnAnimatorIK, [li](Component& c) { c.OnAnimatorIK(li); });
        if (!live_) return;  // a handler swapped the controller away
    }
    // The hips move before the limbs are solved; moving them afterwards would drag the feet and
    // hands off their goals.
    if (bodyPositionSet_)
        if (Transform* hips = GetBoneTransform(HumanBone::Hips)) hips->SetPosition(bodyPosition_);
    const Vec3 forward = transform().forward();
    for (std::size_t g = 0; g < ik_.size(); ++g) {
        const IKGoal& goal = ik_[g];
        if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) continue;
        Transform* upper = GetBoneTransform(kLimbs[g].upper);
        Transform* mid = GetBoneTransform(kLimbs[g].mid);
        Transform* end = GetBoneTransform(kLimbs[g].end);
        if (!upper || !mid || !end) continue;
        const Vec3 pole = g < 2 ? forward : -forward;  // knees forward, elbows back
        if (goal.positionWeight > 0)
            SolveTwoBoneIK(*upper, *mid, *end, goal.position, goal.positionWeight, pole);
        // The rotation comes after the position solve, which turns the bones above and would carry
        // the end bone with them. A weight of 0.25 goes a quarter of the way from the current
        // rotation to the goal.
        if (goal.rotationWeight > 0)
            end->SetRotation(glm::normalize(glm::slerp(end->rotation(), goal.rotation, goal.rotationWeight)));
    }
    if (lookAt_.weight > 0) SolveLookAt(lookChain_, lookAtPosition_, lookAt_, forward);
}

}  // namespace nb
