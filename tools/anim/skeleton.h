#pragma once
// The humanoid skeleton the clips are authored on, in "aligned" terms: every bone's rest
// frame has +x right, +y up, +z forward, except that the hip bone's real axes are turned
// (+z out of the belly, +y to the right, +x toward the feet, as the game's swim tilt and
// stand-up rules expect). Poses are written in aligned terms and converted on output.
#include <array>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/humanoid.h"
#include "platform/core/math.h"

namespace gen {

using nb::Quat;
using nb::Vec3;

enum Bone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LShoulder,
    LUpperArm,
    LLowerArm,
    LHand,
    RShoulder,
    RUpperArm,
    RLowerArm,
    RHand,
    LUpperLeg,
    LLowerLeg,
    LFoot,
    RUpperLeg,
    RLowerLeg,
    RFoot,
    kBoneCount
};

/// Per-bone values indexed by Bone (or a plain int bone index).
template <typename T>
struct BoneArray {
    std::array<T, kBoneCount> v{};
    T& operator[](int b) { return v[static_cast<std::size_t>(b)]; }
    const T& operator[](int b) const { return v[static_cast<std::size_t>(b)]; }
    auto begin() { return v.begin(); }
    auto end() { return v.end(); }
    auto begin() const { return v.begin(); }
    auto end() const { return v.end(); }
};

struct BoneInfo {
    const char* name;
    int parent;
    nb::HumanBone human;
};

extern const BoneInfo kBones[kBoneCount];

/// The hip bone's real axes relative to the aligned frame.
Quat HipAxes();

struct Part {
    Bone bone;
    std::string name;  ///< "" for the bone's own body
    std::string shape;
    Vec3 size;
    Vec3 center;  ///< aligned, relative to the bone
    Vec3 euler{0, 0, 0};
    std::string color;
    /// Limb and torso shapes: bottom width over top width.
    float taper = 1;
};

struct Attachment {
    std::string name;
    Bone bone;
    Vec3 position;  ///< aligned
    Vec3 euler;     ///< aligned
};

struct Prop {
    std::string attach;
    Part part;
};

struct Variant {
    std::map<std::string, std::string> palette;
    std::vector<Prop> props;
};

struct Skeleton {
    std::string name;
    BoneArray<Vec3> offset;  ///< aligned offset from the parent (hips: from the root)
    std::vector<Part> parts;
    std::map<std::string, std::string> palette;
    std::vector<Attachment> attachments;
    std::map<std::string, Variant> variants;

    float thigh() const { return -offset[LLowerLeg].y; }
    float shin() const { return -offset[LFoot].y; }
    float upperArm() const { return -offset[LLowerArm].y; }
    float foreArm() const { return -offset[LHand].y; }
    float hipsHeight() const { return offset[Hips].y; }
    /// Height of the ankle above the sole when the foot is flat.
    float ankleHeight() const { return 0.085f; }
};

Skeleton HeroSkeleton();
Skeleton GuardSkeleton();
Skeleton CivilianSkeleton();

/// The rig file for a skeleton (rest pose with the real hip axes).
nlohmann::json RigJson(const Skeleton& s);

}  // namespace gen
