#pragma once
// The humanoid vocabulary shared by rigs, the animator's bone queries and its IK goals.
#include <optional>
#include <string_view>

namespace nb {

/// Bones every humanoid rig may map. Rigs name their bones freely; each bone says which of
/// these it is, and Animator::GetBoneTransform answers by this id.
enum class HumanBone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    LeftToes,
    RightToes,
    Count
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

/// The four limb ends the IK pass can pull toward a goal.
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

inline constexpr int kIKGoalCount = 4;

/// "LeftUpperArm" for HumanBone::LeftUpperArm.
std::string_view HumanBoneName(HumanBone bone);
/// Inverse of HumanBoneName; nullopt for an unknown name.
std::optional<HumanBone> HumanBoneFromName(std::string_view name);
/// The bone name a rig uses when it gives none of its own ("Hips", "head", ...): the names the
/// game looks up.
std::string_view DefaultBoneName(HumanBone bone);

}  // namespace nb
