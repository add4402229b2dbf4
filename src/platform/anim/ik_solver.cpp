#include "platform/anim/ik_solver.h"

#include <algorithm>
#include <cmath>

namespace nb {

namespace {
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float AngleBetween(const Vec3& a, const Vec3& b) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
}
}  // namespace

void SolveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const Vec3& targetIn, float weight,
                    const Vec3& pole) {
    weight = Clamp01(weight);
    if (weight <= 0 || !Finite(targetIn)) return;
    const Vec3 a = upper.position(), b = mid.position(), c = end.position();
    const Vec3 target = Lerp(c, targetIn, weight);
    const float lenAB = glm::length(b - a), lenBC = glm::length(c - b);
    if (lenAB < 1e-5f || lenBC < 1e-5f) return;
    const Vec3 toTarget = target - a;
    const float minReach = std::abs(lenAB - lenBC) + 1e-4f, maxReach = lenAB + lenBC - 1e-4f;
    const float dist = std::clamp(glm::length(toTarget), minReach, maxReach);

    // Bend plane: the limb's own, or from the pole when it is (nearly) straight.
    const Vec3 ab = (b - a) / lenAB, bc = (c - b) / lenBC;
    Vec3 axis = glm::cross(ab, bc);
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(ab, -SafeNormalize(pole));
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(ab, Vec::forward);
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(ab, Vec::right);
    axis = glm::normalize(axis);

    // Middle joint: from its current inner angle to the one that spans `dist`. Turning bc
    // about `axis` by a positive angle closes the inner angle.
    const float current = AngleBetween(-ab, bc);
    const float cosWanted = (lenAB * lenAB + lenBC * lenBC - dist * dist) / (2 * lenAB * lenBC);
    const float wanted = std::acos(std::clamp(cosWanted, -1.0f, 1.0f));
    const Quat bend = glm::angleAxis(current - wanted, axis);
    mid.SetRotation(glm::normalize(bend * mid.rotation()));

    // Upper joint: swing the whole limb so the end lies on the line to the target.
    const Vec3 endNow = end.position() - a;
    const Vec3 want = glm::length(toTarget) > 1e-6f ? toTarget : endNow;
    const Quat swing = FromToRotation(endNow, want);
    upper.SetRotation(glm::normalize(swing * upper.rotation()));
}

void SolveLookAt(const LookAtChain& chain, const Vec3& target, const LookAtWeights& w,
                 const Vec3& forwardIn) {
    if (w.weight <= 0 || !chain.head || !Finite(target)) return;
    const Vec3 forward = SafeNormalize(forwardIn);
    const float body = Clamp01(w.body), head = Clamp01(w.head);
    // Spine and chest share the body's part; the head takes its part of what is left.
    const std::array<Transform*, 3> bones{chain.spine, chain.chest, chain.head};
    const std::array<float, 3> shares{body * 0.4f, body * 0.6f / std::max(1e-4f, 1 - body * 0.4f), head};
    const float maxAngle = glm::radians(180.0f * (1 - Clamp01(w.clamp)));
    for (std::size_t i = 0; i < bones.size(); ++i) {
        Transform* bone = bones[i];
        const float share = Clamp01(shares[i]) * Clamp01(w.weight);
        if (!bone || share <= 0) continue;
        Vec3 desired = SafeNormalize(target - chain.head->position());
        if (desired == Vec::zero) return;
        const float off = AngleBetween(forward, desired);
        if (off > maxAngle && forward != Vec::zero) {
            Vec3 axis = glm::cross(forward, desired);
            if (glm::dot(axis, axis) < 1e-8f) axis = Vec::up;
            desired = glm::angleAxis(maxAngle, glm::normalize(axis)) * forward;
        }
        const Vec3 look = glm::normalize(bone->rotation() * chain.localForward[i]);
        const Quat turn = FromToRotation(look, desired);
        bone->SetRotation(glm::normalize(glm::slerp(kIdentity, turn, share) * bone->rotation()));
    }
}

}  // namespace nb
