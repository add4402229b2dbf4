/*
 * Turns character poses into bone rotations and blends key poses over time. Keyed stores each pose
 * as a flat list of floats, runs a cubic curve through every number, and rebuilds a Pose for the
 * requested time. Solve then walks the skeleton from the hips outward and afterwards replaces the
 * legs and arms that have goals with a two-bone solution. Foot goals are given in world space, so
 * a planted foot can stay put while the root moves; hand goals are relative to the character.
 */
#include "pose.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gen {

namespace {

Quat E(const Vec3& e) {
    return nb::Euler(e);
}

// The axes become matrix columns and must be orthonormal and right-handed, or the matrix is no
// rotation and the quaternion is meaningless.
Quat Basis(const Vec3& x, const Vec3& y, const Vec3& z) {
    glm::mat3 m;
    m[0] = x;
    m[1] = y;
    m[2] = z;
    return glm::normalize(glm::quat_cast(m));
}

// Removes the part of v along the unit vector axis. When v is parallel to it nothing usable
// remains and fallback takes over, so fallback itself must not be parallel to axis.
Vec3 Perp(const Vec3& v, const Vec3& axis, const Vec3& fallback) {
    Vec3 p = v - axis * glm::dot(v, axis);
    if (glm::dot(p, p) < 1e-8f) p = fallback - axis * glm::dot(fallback, axis);
    return glm::normalize(p);
}

/// Two-bone limb from joint `j` toward `target`: world rotations of the upper and lower bone
/// (both point along their -y), middle joint pushed toward `bend`. Forward (+z) of the upper
/// bone faces `front` (knees: the bend side; elbows: away from it).
void Limb(const Vec3& j, const Vec3& target, float a, float b, const Vec3& bend, bool elbow, Quat& upper,
          Quat& lower) {
    Vec3 d = target - j;
    float dist = glm::length(d);
    const Vec3 u = dist > 1e-6f ? d / dist : Vec3(0, -1, 0);
    // Keeps the two bones and the distance a real triangle. With both bones 0.4 long the distance
    // is held between 0.0001 and 0.7999; a target farther away leaves the limb almost straight,
    // pointing at it but falling short.
    dist = std::clamp(dist, std::abs(a - b) + 1e-4f, a + b - 1e-4f);
    const Vec3 v = Perp(bend, u, Vec3(0, 0, 1));
    // Law of cosines: x is how far along the line to the target the middle joint lies, h how far
    // off it. Bones of 0.5 and a distance of 0.8 give x = 0.4 and h = 0.3.
    const float x = (a * a - b * b + dist * dist) / (2 * dist);
    const float h = std::sqrt(std::max(0.0f, a * a - x * x));
    const Vec3 knee = j + u * x + v * h;
    const Vec3 end = j + u * dist;
    const Vec3 y1 = -glm::normalize(knee - j);
    Vec3 z1 = Perp(v, y1, Vec3(0, 0, 1));
    if (elbow) z1 = -z1;
    const Vec3 x1 = glm::cross(y1, z1);
    upper = Basis(x1, y1, z1);
    const Vec3 y2 = -glm::normalize(end - knee);
    // Both bones share the x axis, so the middle joint bends as a pure hinge without twist.
    const Vec3 z2 = glm::cross(x1, y2);
    lower = Basis(x1, y2, z2);
}

}  // namespace

Frame Solve(const Skeleton& s, const Pose& p, const RootPose& root) {
    Frame f;
    BoneArray<Quat>& W = f.worldRot;
    BoneArray<Vec3>& P = f.worldPos;
    // Needs parents listed before their children in kBones, because each bone builds on its
    // parent's finished result.
    for (int b = 0; b < kBoneCount; ++b) {
        const int parent = kBones[b].parent;
        if (parent < 0) {
            W[b] = E(p.e[b]);
            P[b] = p.hips;
        } else {
            W[b] = W[parent] * E(p.e[b]);
            P[b] = P[parent] + W[parent] * s.offset[b];
        }
    }
    const Quat rootRot = nb::AngleAxis(root.yaw, nb::Vec::up);
    const Quat toChar = glm::inverse(rootRot);
    const Vec3 hipsForward = W[Hips] * nb::Vec::forward;
    for (int side = 0; side < 2; ++side) {
        const Bone up = side == 0 ? LUpperLeg : RUpperLeg, low = side == 0 ? LLowerLeg : RLowerLeg,
                   foot = side == 0 ? LFoot : RFoot;
        if (p.foot[static_cast<std::size_t>(side)]) {
            const FootGoal& g = *p.foot[static_cast<std::size_t>(side)];
            // Undoes the root's position and yaw, since the bones are solved in character space.
            const Vec3 ankle = toChar * (g.ankle - root.pos);
            const Quat footRot = toChar * nb::Euler(g.pitch, g.yaw, 0);
            // The knee points halfway between the toes and the hips' forward direction, so it
            // follows a turned foot without leaving the pelvis behind.
            const Vec3 bend = glm::normalize(footRot * nb::Vec::forward + hipsForward);
            Limb(P[up], ankle, s.thigh(), s.shin(), bend, false, W[up], W[low]);
            // The first pass placed knee and ankle from the pose's angles, so both positions are
            // recomputed from the new rotations.
            P[low] = P[up] + W[up] * s.offset[low];
            W[foot] = footRot;
            P[foot] = P[low] + W[low] * s.offset[foot];
        }
        const Bone aUp = side == 0 ? LUpperArm : RUpperArm, aLow = side == 0 ? LLowerArm : RLowerArm,
                   hand = side == 0 ? LHand : RHand;
        if (p.hand[static_cast<std::size_t>(side)]) {
            const Vec3 wrist = *p.hand[static_cast<std::size_t>(side)];
            // The elbow is pushed outward, down and behind, measured in the chest's frame so that
            // it follows a turning trunk.
            const Vec3 out = W[Chest] * Vec3(side == 0 ? -0.6f : 0.6f, -0.3f, -1.0f);
            const Quat handLocal = E(p.e[hand]);
            Limb(P[aUp], wrist, s.upperArm(), s.foreArm(), out, true, W[aUp], W[aLow]);
            P[aLow] = P[aUp] + W[aUp] * s.offset[aLow];
            // A hand goal fixes only the wrist position; the hand's own angles are kept relative
            // to the solved forearm.
            W[hand] = W[aLow] * handLocal;
            P[hand] = P[aLow] + W[aLow] * s.offset[hand];
        }
    }
    // Aligned locals, then the real ones (the hips and their children differ by the hip axes).
    const Quat hipAxes = HipAxes();
    for (int b = 0; b < kBoneCount; ++b) {
        const int parent = kBones[b].parent;
        const Quat aligned = parent < 0 ? W[b] : glm::inverse(W[parent]) * W[b];
        Quat real = aligned;
        // The hips gain the axis rotation and their children lose it again, so the two cancel and
        // the children's world rotations are unchanged.
        if (b == Hips) real = aligned * hipAxes;
        if (parent == Hips) real = glm::inverse(hipAxes) * aligned;
        f.local[b] = glm::normalize(real);
    }
    f.hips = p.hips;
    return f;
}

// --- key frames ---------------------------------------------------------------------------------

namespace {

// Writes a fixed number of values, with zeros for absent goals, so that lists can be blended index
// by index. Unflatten must read in the same order. Angles are blended as plain numbers: from 350
// to 10 degrees runs back through 180.
std::vector<float> Flatten(const Pose& p) {
    std::vector<float> v;
    v.reserve(80);
    for (int i = 0; i < 3; ++i) v.push_back(p.hips[i]);
    for (const Vec3& e : p.e)
        for (int i = 0; i < 3; ++i) v.push_back(e[i]);
    for (const auto& g : p.foot) {
        const FootGoal x = g.value_or(FootGoal{});
        for (int i = 0; i < 3; ++i) v.push_back(x.ankle[i]);
        v.push_back(x.yaw);
        v.push_back(x.pitch);
    }
    for (const auto& h : p.hand) {
        const Vec3 x = h.value_or(Vec3(0));
        for (int i = 0; i < 3; ++i) v.push_back(x[i]);
    }
    return v;
}

Pose Unflatten(const std::vector<float>& v, const Pose& shape) {
    Pose p = shape;
    std::size_t k = 0;
    for (int i = 0; i < 3; ++i) p.hips[i] = v[k++];
    for (Vec3& e : p.e)
        for (int i = 0; i < 3; ++i) e[i] = v[k++];
    for (auto& g : p.foot) {
        FootGoal x;
        for (int i = 0; i < 3; ++i) x.ankle[i] = v[k++];
        x.yaw = v[k++];
        x.pitch = v[k++];
        // Goals absent from the shape stay absent, which discards their placeholder zeros.
        if (g) g = x;
    }
    for (auto& h : p.hand) {
        Vec3 x;
        for (int i = 0; i < 3; ++i) x[i] = v[k++];
        if (h) h = x;
    }
    return p;
}

}  // namespace

// Keys must be added in rising time, as Interp scans them in order. Mixed goals are rejected
// because a real goal would otherwise be blended with placeholder zeros.
Keyed& Keyed::Key(float t, const Pose& p) {
    if (!shapes_.empty()) {
        const Pose& s = shapes_.front();
        for (int i = 0; i < 2; ++i)
            if (s.foot[static_cast<std::size_t>(i)].has_value() !=
                    p.foot[static_cast<std::size_t>(i)].has_value() ||
                s.hand[static_cast<std::size_t>(i)].has_value() !=
                    p.hand[static_cast<std::size_t>(i)].has_value())
                throw std::runtime_error("key poses of one clip must use the same IK goals");
    }
    shapes_.push_back(p);
    keys_.emplace_back(t, Flatten(p));
    return *this;
}

Keyed& Keyed::Root(float t, const RootPose& r) {
    rootKeys_.emplace_back(t, std::vector<float>{r.pos.x, r.pos.y, r.pos.z, r.yaw});
    return *this;
}

std::vector<float> Keyed::Interp(const std::vector<std::pair<float, std::vector<float>>>& keys,
                                 float t) const {
    const long n = static_cast<long>(keys.size());
    if (n == 1) return keys[0].second;
    // Loops list their keys once over [0, length) and repeat them a length earlier and later;
    // one-shots hold their end keys.
    auto key = [&](long i) -> std::pair<float, const std::vector<float>*> {
        if (!loop_) {
            // Past either end the end key is reused, shifted by 1 ms per step to keep neighbouring
            // times distinct.
            const long c = std::clamp(i, 0L, n - 1);
            return {keys[static_cast<std::size_t>(c)].first + static_cast<float>(i - c) * 1e-3f,
                    &keys[static_cast<std::size_t>(c)].second};
        }
        // Also wraps negative indices: with keys at 0, 1, 2, 3 and length 4, i = -1 gives w = 3,
        // turns = -1 and time -1.
        const long w = ((i % n) + n) % n;
        const long turns = (i - w) / n;
        return {keys[static_cast<std::size_t>(w)].first + static_cast<float>(turns) * length_,
                &keys[static_cast<std::size_t>(w)].second};
    };
    // The second fmod brings negative times into range: -0.5 in a 2 s loop becomes 1.5.
    if (loop_) t = std::fmod(std::fmod(t, length_) + length_, length_);
    long i = -1;
    while (i + 1 < n && keys[static_cast<std::size_t>(i + 1)].first <= t) ++i;
    if (!loop_) {
        if (i < 0) return keys.front().second;
        if (i == n - 1) return keys.back().second;
    }
    const auto [t0, p0] = key(i);
    const auto [t1, p1] = key(i + 1);
    const auto [tm, pm] = key(i - 1);
    const auto [tp, pp] = key(i + 2);
    const float h = t1 - t0;
    const float s = h > 0 ? std::clamp((t - t0) / h, 0.0f, 1.0f) : 0.0f;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    const bool flatStart = !loop_ && i == 0, flatEnd = !loop_ && i + 1 == n - 1;
    std::vector<float> out(p0->size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        // The slope at a key comes from its two neighbours, scaled to this segment, so uneven
        // spacing stays smooth. Two equal keys in a row can therefore still drift a little between
        // them. In a two-key loop the neighbours are the same pose, the slope is zero and the
        // motion eases at both keys.
        const float m0 = flatStart ? 0.0f : ((*p1)[k] - (*pm)[k]) / std::max(1e-4f, t1 - tm) * h;
        const float m1 = flatEnd ? 0.0f : ((*pp)[k] - (*p0)[k]) / std::max(1e-4f, tp - t0) * h;
        out[k] = h00 * (*p0)[k] + h10 * m0 + h01 * (*p1)[k] + h11 * m1;
    }
    return out;
}

// Needs at least one key; the first pose supplies the set of goals.
Pose Keyed::At(float t) const {
    return Unflatten(Interp(keys_, t), shapes_.front());
}

RootPose Keyed::RootAt(float t) const {
    if (rootKeys_.empty()) return {};
    const std::vector<float> v = Interp(rootKeys_, t);
    return {{v[0], v[1], v[2]}, v[3]};
}

// Solves the pose with free legs and records where the feet end up as goals. Yaw and pitch are
// kept, roll is lost. The root is left at its default, so the goals hold for a character that has
// not moved.
Pose PlantFeet(const Skeleton& s, Pose p) {
    p.foot = {};
    const Frame f = Solve(s, p, {});
    for (int side = 0; side < 2; ++side) {
        const Bone foot = side == 0 ? LFoot : RFoot;
        const Vec3 toes = f.worldRot[foot] * nb::Vec::forward;
        const float pitch = glm::degrees(std::asin(std::clamp(-toes.y, -1.0f, 1.0f)));
        const float yaw = glm::degrees(std::atan2(toes.x, toes.z));
        // Never below the ground: an ankle lies at least its own height above it.
        Vec3 ankle = f.worldPos[foot];
        ankle.y = std::max(ankle.y, 0.06f);
        p.foot[static_cast<std::size_t>(side)] = FootGoal{ankle, yaw, pitch};
    }
    return p;
}

Pose Stand(const Skeleton& s, float spread) {
    Pose p;
    // Hips 15 mm below full height leave the knees slightly bent, so the ankle goals stay within
    // reach of the legs.
    p.hips = {0, s.hipsHeight() - 0.015f, 0};
    p.Arms(LUpperArm, 4, 0, 7).Arms(LLowerArm, -12, 0, 0);
    p.foot[0] = FootGoal{{-spread, s.ankleHeight(), 0.0f}, -6, 0};
    p.foot[1] = FootGoal{{spread, s.ankleHeight(), 0.0f}, 6, 0};
    return p;
}

}  // namespace gen
