/*
 * Maps humanoid bone ids to text and back through one table indexed by the enum value, so both
 * directions agree as long as the table keeps the enum's order.
 */
#include "platform/anim/humanoid.h"

#include <array>

namespace nb {

namespace {
// The array length comes from the enum, so a forgotten entry compiles and leaves an empty name at
// the end.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",         "Spine",        "Chest",        "Neck",          "Head",          "LeftShoulder",
    "LeftUpperArm", "LeftLowerArm", "LeftHand",     "RightShoulder", "RightUpperArm", "RightLowerArm",
    "RightHand",    "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",      "RightUpperLeg", "RightLowerLeg",
    "RightFoot",    "LeftToes",     "RightToes"};
}  // namespace

std::string_view HumanBoneName(HumanBone bone) {
    const auto i = static_cast<std::size_t>(bone);
    // Count has no table entry and falls through to "None", which HumanBoneFromName does not
    // accept back.
    return i < kNames.size() ? kNames[i] : std::string_view("None");
}

std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

std::string_view DefaultBoneName(HumanBone bone) {
    // The head is looked up by the game as "head"; every other bone keeps its humanoid name.
    return bone == HumanBone::Head ? std::string_view("head") : HumanBoneName(bone);
}

}  // namespace nb
