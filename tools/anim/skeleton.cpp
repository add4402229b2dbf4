/*
 * Builds three humanoid bodies (bone offsets, coloured shapes, attachment points, variants) and
 * turns them into rig JSON. Each builder lays out the offsets first, then adds shapes, since the
 * limb shapes take their lengths from the skeleton, and then the attachment points that variant
 * props refer to by name. Everything up to that point is written in aligned axes: x right, y up, z
 * forward. RigJson alone converts to the rig's real frames, where the hip bone is turned, so shape
 * data should not be turned by hand beforehand.
 */
#include "skeleton.h"

#include <cmath>

namespace gen {

using H = nb::HumanBone;

// Indexed by Bone, so the rows must keep the enum's order. Parents stand before their children,
// and -1 marks the root. The names go into the JSON and are also what props attach to, so their
// spelling counts, including the lowercase "head".
const BoneInfo kBones[kBoneCount] = {
    {"Hips", -1, H::Hips},
    {"Spine", Hips, H::Spine},
    {"Chest", Spine, H::Chest},
    {"Neck", Chest, H::Neck},
    {"head", Neck, H::Head},
    {"LeftShoulder", Chest, H::LeftShoulder},
    {"LeftUpperArm", LShoulder, H::LeftUpperArm},
    {"LeftLowerArm", LUpperArm, H::LeftLowerArm},
    {"LeftHand", LLowerArm, H::LeftHand},
    {"RightShoulder", Chest, H::RightShoulder},
    {"RightUpperArm", RShoulder, H::RightUpperArm},
    {"RightLowerArm", RUpperArm, H::RightLowerArm},
    {"RightHand", RLowerArm, H::RightHand},
    {"LeftUpperLeg", Hips, H::LeftUpperLeg},
    {"LeftLowerLeg", LUpperLeg, H::LeftLowerLeg},
    {"LeftFoot", LLowerLeg, H::LeftFoot},
    {"RightUpperLeg", Hips, H::RightUpperLeg},
    {"RightLowerLeg", RUpperLeg, H::RightLowerLeg},
    {"RightFoot", RLowerLeg, H::RightFoot},
};

// The inverse takes an aligned vector into the hip's own axes: (x, y, z) becomes (-y, x, z). A
// spine offset of (0, 0.1, 0) therefore turns into (-0.1, 0, 0).
Quat HipAxes() {
    // Aligned -> hip frame: x toward the feet, y to the right, z out of the belly.
    return nb::Euler(0, 0, 270);
}

namespace {

// Filled by position from plain float lists, so a swapped pair still compiles and quietly bends
// the body. Keep the field order in step with the Lay calls.
struct Proportions {
    float hips, spine, chest, neck, head;
    float shoulderX, shoulderY, armOut, upperArm, foreArm;
    float legX, thigh, shin;
};

// Offsets are relative to the parent bone, with arms and legs hanging straight down and the left
// side at negative x. The hips height has to match the leg lengths: ankles end up at hips - 0.06 -
// thigh - shin, which for the hero is 1.0 - 0.06 - 0.43 - 0.425 = 0.085. The guard and the
// civilian come to the same 0.085, the depth of the shared shoe below the ankle, so a change to
// one length needs a matching change to the hips.
void Lay(Skeleton& s, const Proportions& p) {
    s.offset[Hips] = {0, p.hips, 0};
    s.offset[Spine] = {0, p.spine, 0};
    s.offset[Chest] = {0, p.chest, 0};
    s.offset[Neck] = {0, p.neck, 0};
    s.offset[Head] = {0, p.head, 0};
    s.offset[LShoulder] = {-p.shoulderX, p.shoulderY, 0};
    s.offset[RShoulder] = {p.shoulderX, p.shoulderY, 0};
    s.offset[LUpperArm] = {-p.armOut, 0, 0};
    s.offset[RUpperArm] = {p.armOut, 0, 0};
    s.offset[LLowerArm] = s.offset[RLowerArm] = {0, -p.upperArm, 0};
    s.offset[LHand] = s.offset[RHand] = {0, -p.foreArm, 0};
    s.offset[LUpperLeg] = {-p.legX, -0.06f, 0};
    s.offset[RUpperLeg] = {p.legX, -0.06f, 0};
    s.offset[LLowerLeg] = s.offset[RLowerLeg] = {0, -p.thigh, 0};
    s.offset[LFoot] = s.offset[RFoot] = {0, -p.shin, 0};
}

// Takes the right-hand side's values and mirrors them across x = 0 for the left. A mirror flips
// the centre's x and the turns about y and z, but leaves the turn about x as it is. A shoulder
// centre of 0.075 becomes -0.075 on the left.
void Part2(Skeleton& s, Bone l, Bone r, const std::string& shape, Vec3 size, Vec3 center,
           const std::string& color, float taper = 1, Vec3 euler = {0, 0, 0}) {
    s.parts.push_back(
        {l, "", shape, size, {-center.x, center.y, center.z}, {euler.x, -euler.y, -euler.z}, color, taper});
    s.parts.push_back({r, "", shape, size, center, euler, color, taper});
}

/// A named extra body on a bone.
void Add(Skeleton& s, Bone b, const std::string& name, const std::string& shape, Vec3 size, Vec3 center,
         const std::string& color, float taper = 1, Vec3 euler = {0, 0, 0}) {
    s.parts.push_back({b, name, shape, size, center, euler, color, taper});
}

// arm and leg are thicknesses in the skeleton's length unit; the strings are keys of the
// skeleton's palette. The upper colour covers the shoulder caps as well as the upper arms.
struct LimbLook {
    float arm, leg;
    std::string upper, lower, hand, thigh, shin, shoe;
    /// Baggy trousers flare at the hip; armour and plain clothes stay slim.
    float thighTaper = 0.78f;
};

/// Arms and legs shared by every body type: rounded, tapered towards wrists and ankles.
void Limbs(Skeleton& s, const LimbLook& k) {
    Part2(s, LShoulder, RShoulder, "ellipsoid", {0.15f, 0.11f, 0.13f}, {0.075f, -0.025f, 0}, k.upper);
    // Centred halfway down the bone and 0.05 longer than it, so the shape runs 0.025 past both
    // joints and hides the gap when the elbow bends. The hero's 0.28 bone gets a 0.33 shape. The
    // forearm, thigh and shin below overlap in the same way by 0.02, 0.03 and 0.025.
    Part2(s, LUpperArm, RUpperArm, "limb", {k.arm, s.upperArm() + 0.05f, k.arm}, {0, -s.upperArm() * 0.5f, 0},
          k.upper, 0.82f);
    Part2(s, LLowerArm, RLowerArm, "limb", {k.arm * 0.9f, s.foreArm() + 0.04f, k.arm * 0.9f},
          {0, -s.foreArm() * 0.5f, 0}, k.lower, 0.72f);
    Part2(s, LHand, RHand, "ellipsoid", {0.075f, 0.115f, 0.055f}, {0, -0.05f, 0.005f}, k.hand);
    Part2(s, LUpperLeg, RUpperLeg, "limb", {k.leg, s.thigh() + 0.06f, k.leg * 1.02f},
          {0, -s.thigh() * 0.5f, 0}, k.thigh, k.thighTaper);
    Part2(s, LLowerLeg, RLowerLeg, "limb", {k.leg * 0.82f, s.shin() + 0.05f, k.leg * 0.86f},
          {0, -s.shin() * 0.5f, 0}, k.shin, 0.62f);
    // The sole sits 0.045 + 0.04 = 0.085 under the ankle, the ankle height that Lay produces for
    // the three bodies, so the shoes rest on y = 0. Changing the shoe's height or centre lifts or
    // sinks them all.
    Part2(s, LFoot, RFoot, "torso", {0.095f, 0.08f, 0.25f}, {0, -0.045f, 0.05f}, k.shoe, 1.1f);
}

// Lets the holsters be given as directions instead of angles. The up vector must not run parallel
// to forward, or the roll is undefined; the pairs used below are perpendicular.
Vec3 EulerOf(const Vec3& forward, const Vec3& up) {
    return nb::EulerAngles(nb::LookRotation(forward, up));
}

// Positions and angles are in the bone's aligned axes, and RigJson turns those on the hips.
// Variant props use HeadTop and WeaponHand_L by name, so renaming a point means changing those
// props too.
void WeaponPoints(Skeleton& s) {
    s.attachments.push_back({"WeaponHand_R", RHand, {0, -0.085f, 0.02f}, {0, 0, 0}});
    s.attachments.push_back({"WeaponHand_L", LHand, {0, -0.085f, 0.02f}, {0, 0, 0}});
    // Hilt over the right shoulder, blade down to the left hip.
    s.attachments.push_back(
        {"BackHolster", Chest, {0.03f, 0.12f, -0.13f}, EulerOf({-0.42f, -0.9f, 0}, {0, 0, -1})});
    s.attachments.push_back(
        {"BowHolster", Chest, {0, 0.08f, -0.15f}, EulerOf({0.5f, -0.86f, 0}, {0, 0, -1})});
    s.attachments.push_back(
        {"Quiver", Chest, {-0.09f, 0.08f, -0.15f}, EulerOf({0.3f, 0.95f, 0}, {0, 0, -1})});
    s.attachments.push_back(
        {"HipHolster_L", Hips, {-0.17f, 0, 0.03f}, EulerOf({0, -0.95f, 0.3f}, {-1, 0, 0})});
    s.attachments.push_back({"HipHolster_R", Hips, {0.17f, 0, 0.03f}, EulerOf({0, -0.95f, 0.3f}, {1, 0, 0})});
    // Props on this point measure their centre from 0.21 above the head bone, which is why hats
    // and helmets have centres near or below zero.
    s.attachments.push_back({"HeadTop", Head, {0, 0.21f, 0}, {0, 0, 0}});
}

}  // namespace

// The hero has no variants, so his JSON carries no "variants" key. His head bone stands at 1.0 +
// 0.10 + 0.18 + 0.22 + 0.09 = 1.59, which puts HeadTop at 1.80.
Skeleton HeroSkeleton() {
    Skeleton s;
    s.name = "hero";
    Lay(s, {1.0f, 0.10f, 0.18f, 0.22f, 0.09f, 0.05f, 0.19f, 0.13f, 0.28f, 0.25f, 0.09f, 0.43f, 0.425f});
    // Night clothes: a dark blue-black suit, lighter wraps on forearms and shins, a red sash.
    s.palette = {{"skin", "#d7a77f"}, {"suit", "#1b1e26"},  {"wrap", "#3a3f4c"},
                 {"belt", "#a01c1c"}, {"shoes", "#101012"}, {"mask", "#262a34"}};
    Add(s, Hips, "", "torso", {0.31f, 0.2f, 0.21f}, {0, -0.01f, 0}, "suit", 1.08f);
    // A little wider and deeper than the hip shape (0.325 by 0.225 against 0.31 by 0.21), so the
    // belt shows around it instead of vanishing inside.
    Add(s, Hips, "Belt", "torso", {0.325f, 0.075f, 0.225f}, {0, 0.065f, 0}, "belt");
    // The sash's knotted ends hang at the back, on the left.
    Add(s, Hips, "SashTail", "box", {0.055f, 0.26f, 0.018f}, {-0.07f, -0.06f, -0.12f}, "belt", 1, {0, 0, -8});
    Add(s, Hips, "SashTail2", "box", {0.05f, 0.2f, 0.018f}, {-0.12f, -0.03f, -0.115f}, "belt", 1,
        {0, 0, -22});
    Add(s, Spine, "", "torso", {0.27f, 0.26f, 0.185f}, {0, 0.1f, 0}, "suit", 0.95f);
    Add(s, Chest, "", "torso", {0.37f, 0.34f, 0.22f}, {0, 0.08f, 0}, "suit", 0.78f);
    // The jacket's crossed front.
    Add(s, Chest, "Lapel", "box", {0.045f, 0.3f, 0.02f}, {0.02f, 0.1f, 0.103f}, "wrap", 1, {0, 0, 32});
    Add(s, Neck, "", "limb", {0.1f, 0.12f, 0.1f}, {0, 0.04f, 0}, "mask", 1.15f);
    // Hood over the whole head; only a slit for the eyes, the mask over nose and mouth.
    Add(s, Head, "", "ellipsoid", {0.235f, 0.265f, 0.255f}, {0, 0.105f, -0.005f}, "suit");
    // The front face, at 0.112 + 0.015 = 0.127, just clears the hood's front at -0.005 + 0.1275 =
    // 0.1225. Deepening the hood without moving this box would bury the eye slit.
    Add(s, Head, "Eyes", "box", {0.16f, 0.042f, 0.03f}, {0, 0.125f, 0.112f}, "skin");
    Add(s, Head, "Mask", "ellipsoid", {0.19f, 0.11f, 0.07f}, {0, 0.065f, 0.088f}, "mask");
    Add(s, Head, "HoodKnot", "limb", {0.06f, 0.17f, 0.03f}, {0.02f, 0.03f, -0.13f}, "suit", 0.5f,
        {25, 0, 12});
    Limbs(s, {0.1f, 0.17f, "suit", "wrap", "wrap", "suit", "wrap", "shoes", 0.68f});
    WeaponPoints(s);
    return s;
}

// One base body for all the guard kinds. The variants change colours and add props, while bones
// and basic shapes stay shared, so an edit to the base shows up in each kind.
Skeleton GuardSkeleton() {
    Skeleton s;
    s.name = "guard";
    Lay(s, {1.04f, 0.11f, 0.20f, 0.23f, 0.09f, 0.06f, 0.20f, 0.15f, 0.30f, 0.27f, 0.10f, 0.45f, 0.445f});
    // The Gladiator's bare torso and arms come from setting "armor" to this skin value, #c99a74.
    // If the skin tone changes, that override has to follow.
    s.palette = {{"skin", "#c99a74"},  {"armor", "#8e939b"},  {"cloth", "#6b4a2f"}, {"trim", "#b48f3e"},
                 {"boots", "#3a2a1d"}, {"helmet", "#a2a8b0"}, {"hair", "#2a1e14"}};
    Add(s, Hips, "", "torso", {0.34f, 0.2f, 0.23f}, {0, 0, 0}, "cloth", 1.05f);
    Add(s, Hips, "Belt", "torso", {0.35f, 0.065f, 0.24f}, {0, 0.07f, 0}, "trim");
    // Armoured skirt plates flaring over the thighs.
    Add(s, Hips, "Tassets", "torso", {0.37f, 0.22f, 0.26f}, {0, -0.1f, 0}, "armor", 1.22f);
    Add(s, Spine, "", "torso", {0.32f, 0.27f, 0.21f}, {0, 0.11f, 0}, "armor", 0.95f);
    Add(s, Chest, "", "torso", {0.43f, 0.36f, 0.26f}, {0, 0.09f, 0}, "armor", 0.8f);
    // A surcoat panel in the kind's colour down the front.
    Add(s, Chest, "Tabard", "box", {0.2f, 0.46f, 0.02f}, {0, -0.04f, 0.128f}, "cloth");
    Add(s, Neck, "", "limb", {0.11f, 0.11f, 0.11f}, {0, 0.04f, 0}, "skin", 1.1f);
    Add(s, Head, "", "ellipsoid", {0.21f, 0.25f, 0.23f}, {0, 0.1f, 0.01f}, "skin");
    Add(s, Head, "Brow", "box", {0.15f, 0.02f, 0.03f}, {0, 0.135f, 0.11f}, "hair");
    Limbs(s, {0.11f, 0.17f, "armor", "cloth", "skin", "cloth", "boots", "boots", 0.8f});
    // Broad pauldrons over the shoulders.
    Part2(s, LShoulder, RShoulder, "ellipsoid", {0.2f, 0.12f, 0.19f}, {0.09f, 0.0f, 0}, "armor");
    WeaponPoints(s);
    // Pairs a part with the frame it hangs on. RigJson writes the attach name and does not read
    // the part's own bone for props, so the name decides the placement and the centre is relative
    // to that frame.
    const auto prop = [](const std::string& attach, Part p) { return Prop{attach, std::move(p)}; };
    const auto plume = [&](const std::string& color) {
        return prop(
            "HeadTop",
            {Head, "Plume", "limb", {0.05f, 0.22f, 0.16f}, {0, 0.08f, -0.04f}, {-20, 0, 0}, color, 0.35f});
    };
    // Each kind wears its own headgear, so they read apart from afar.
    const Prop hat = prop(
        "HeadTop", {Head, "Helmet", "limb", {0.16f, 0.1f, 0.16f}, {0, -0.01f, 0}, {0, 0, 0}, "helmet", 1.6f});
    const Prop brim = prop(
        "HeadTop", {Head, "Brim", "ellipsoid", {0.46f, 0.045f, 0.46f}, {0, -0.05f, 0}, {0, 0, 0}, "helmet"});
    // The centre lies 0.21 - 0.06 = 0.15 above the head bone, so the dome spans 0.055 to 0.245 and
    // covers the skull, whose top is at 0.225.
    const Prop dome =
        prop("HeadTop",
             {Head, "Helmet", "ellipsoid", {0.27f, 0.19f, 0.28f}, {0, -0.06f, -0.005f}, {0, 0, 0}, "helmet"});
    const Prop neckGuard = prop(
        "HeadTop",
        {Head, "NeckGuard", "limb", {0.26f, 0.1f, 0.26f}, {0, -0.14f, -0.03f}, {0, 0, 0}, "helmet", 1.3f});
    // The turn of 90 about z lays the cylinder's axis sideways, so the 0.6 disc faces outward from
    // the left forearm. Its outer face lies at -0.07 - 0.025 = -0.095.
    const Prop shield = prop(
        "LeftLowerArm",
        {LLowerArm, "Shield", "cylinder", {0.6f, 0.05f, 0.6f}, {-0.07f, -0.14f, 0}, {0, 0, 90}, "#6b4a2a"});
    // Reaches out to -0.1 - 0.035 = -0.135, so 0.04 of it stands proud of the shield's face. Move
    // the two together.
    const Prop boss = prop(
        "LeftLowerArm",
        {LLowerArm, "ShieldBoss", "ellipsoid", {0.07f, 0.14f, 0.14f}, {-0.1f, -0.14f, 0}, {0, 0, 0}, "trim"});
    // Hangs from a fixed top edge: the centre drops by half the length, so before the slight tilt
    // the top stays at 0.2 above the chest bone. Length 0.6 gives a centre of -0.1 and a hem at
    // -0.4; the King's 1.1 gives -0.35 and -0.9.
    const auto cape = [&](const std::string& color, float length) {
        return prop("Chest", {Chest,
                              "Cape",
                              "torso",
                              {0.42f, length, 0.05f},
                              {0, 0.2f - length * 0.5f, -0.15f},
                              {-6, 0, 0},
                              color,
                              1.25f});
    };
    const auto crest = [&](const std::string& color) {
        return prop(
            "HeadTop",
            {Head, "Crest", "limb", {0.2f, 0.12f, 0.02f}, {0, 0.02f, 0.1f}, {-15, 0, 0}, color, 0.3f});
    };
    // Leather-brown spearmen under wide hats; steel and blue swordsmen; green shield bearers;
    // captains in red lacquer with plumes and capes.
    s.variants["Guard"] = {{{"armor", "#7a6650"}, {"helmet", "#8a7458"}}, {hat, brim}};
    // The first list holds just the colours that differ from the base palette, the second the
    // props. Armour and helmet are not listed here because this kind keeps the base steel.
    s.variants["SwordGuard"] = {{{"cloth", "#2b3f7a"}}, {dome, neckGuard}};
    // The cape gets a literal colour, not a palette key, so it repeats the cloth override by hand.
    // Recolouring the cloth means editing both values; the CaptainFighter and TowerCaptain entries
    // work the same way.
    s.variants["CaptainGuard"] = {{{"cloth", "#4a2323"}, {"armor", "#7a2f2a"}, {"helmet", "#3a3a40"}},
                                  {dome, plume("#c01818"), cape("#4a2323", 0.6f)}};
    s.variants["CaptainFighter"] = {{{"cloth", "#5a1a1a"}, {"armor", "#6a2420"}, {"helmet", "#3a3a40"}},
                                    {dome, plume("#c01818"), crest("#d4af37"), cape("#5a1a1a", 0.55f)}};
    s.variants["ShieldGuard"] = {{{"cloth", "#3d5a3a"}, {"armor", "#55654e"}}, {dome, shield, boss}};
    s.variants["TowerCaptain"] = {{{"armor", "#4c4f57"}, {"helmet", "#4c4f57"}, {"cloth", "#24262c"}},
                                  {dome, neckGuard, crest("#9a9ea8"), cape("#24262c", 0.8f)}};
    s.variants["PersonalGuard"] = {{{"armor", "#d4af37"}, {"helmet", "#d4af37"}, {"cloth", "#3b2a10"}},
                                   {dome, neckGuard, crest("#f0d060")}};
    // Gladiator: bare head and arms, one heavy shoulder plate.
    s.variants["Gladiator"] = {
        {{"armor", "#c99a74"}, {"cloth", "#7a5a32"}},
        {prop("HeadTop",
              {Head, "Hair", "ellipsoid", {0.22f, 0.12f, 0.23f}, {0, -0.06f, -0.02f}, {0, 0, 0}, "hair"}),
         prop("LeftShoulder", {LShoulder,
                               "Pad",
                               "ellipsoid",
                               {0.26f, 0.16f, 0.24f},
                               {-0.1f, 0.02f, 0},
                               {0, 0, 15},
                               "#6b5a48"})}};
    // The robe hangs on the hip bone itself but is still written in aligned axes, with its centre
    // straight down at -0.42. RigJson recognises the "Hips" name and turns it.
    s.variants["King"] = {
        {{"armor", "#7a1020"}, {"cloth", "#7a1020"}, {"helmet", "#e8c030"}},
        {prop("HeadTop",
              {Head, "Crown", "limb", {0.2f, 0.1f, 0.2f}, {0, 0.0f, 0}, {0, 0, 0}, "#e8c030", 0.85f}),
         prop("HeadTop",
              {Head, "Jewel", "ellipsoid", {0.04f, 0.04f, 0.02f}, {0, 0.0f, 0.1f}, {0, 0, 0}, "#2060d0"}),
         prop("Hips",
              {Hips, "Robe", "torso", {0.4f, 0.8f, 0.3f}, {0, -0.42f, 0}, {0, 0, 0}, "#5a0c18", 1.35f}),
         cape("#5a0c18", 1.1f)}};
    return s;
}

Skeleton CivilianSkeleton() {
    Skeleton s;
    s.name = "civilian";
    // A shorter body than the hero: the head bone is at 0.97 + 0.10 + 0.17 + 0.21 + 0.085 = 1.535
    // and HeadTop at 1.745.
    Lay(s, {0.97f, 0.10f, 0.17f, 0.21f, 0.085f, 0.05f, 0.18f, 0.13f, 0.27f, 0.24f, 0.09f, 0.42f, 0.405f});
    s.palette = {{"skin", "#d9ad86"},  {"shirt", "#6a7f3a"}, {"pants", "#5b4632"},
                 {"shoes", "#2e2218"}, {"hair", "#3d2a1a"},  {"sash", "#c8b48a"}};
    Add(s, Hips, "", "torso", {0.31f, 0.18f, 0.21f}, {0, 0, 0}, "pants", 1.05f);
    Add(s, Hips, "Sash", "torso", {0.32f, 0.06f, 0.22f}, {0, 0.065f, 0}, "sash");
    Add(s, Spine, "", "torso", {0.29f, 0.21f, 0.2f}, {0, 0.09f, 0}, "shirt", 0.95f);
    Add(s, Chest, "", "torso", {0.35f, 0.25f, 0.22f}, {0, 0.11f, 0}, "shirt", 0.8f);
    Add(s, Neck, "", "limb", {0.09f, 0.11f, 0.09f}, {0, 0.04f, 0}, "skin", 1.1f);
    Add(s, Head, "", "ellipsoid", {0.2f, 0.24f, 0.22f}, {0, 0.1f, 0.01f}, "skin");
    Add(s, Head, "Hair", "ellipsoid", {0.215f, 0.17f, 0.23f}, {0, 0.15f, -0.018f}, "hair");
    Limbs(s, {0.1f, 0.145f, "shirt", "shirt", "skin", "pants", "pants", "shoes", 0.8f});
    WeaponPoints(s);
    const auto prop = [](const std::string& attach, Part p) { return Prop{attach, std::move(p)}; };
    // A wide straw hat for the townsman.
    s.variants["male"] = {
        {},
        {prop("HeadTop",
              {Head, "Hat", "limb", {0.1f, 0.08f, 0.1f}, {0, 0.0f, 0}, {0, 0, 0}, "#b89a5a", 2.0f}),
         prop("HeadTop",
              {Head, "HatBrim", "ellipsoid", {0.5f, 0.04f, 0.5f}, {0, -0.04f, 0}, {0, 0, 0}, "#b89a5a"})}};
    // The long hair attaches to the bone "head", so its centre counts from the head bone, while
    // the bun counts from HeadTop, 0.21 higher. Swapping one attach name for the other shifts the
    // shape by that much.
    s.variants["female"] = {
        {{"shirt", "#a0406a"}, {"hair", "#2a160c"}, {"sash", "#e0c060"}},
        {prop("Hips",
              {Hips, "Skirt", "torso", {0.34f, 0.55f, 0.26f}, {0, -0.26f, 0}, {0, 0, 0}, "#7a2e50", 1.35f}),
         prop("head",
              {Head, "HairLong", "torso", {0.2f, 0.28f, 0.08f}, {0, 0.03f, -0.1f}, {0, 0, 0}, "hair", 0.9f}),
         prop("HeadTop",
              {Head, "Bun", "ellipsoid", {0.1f, 0.09f, 0.1f}, {0, -0.02f, -0.05f}, {0, 0, 0}, "hair"})}};
    // The priest: pale robe to the ground, shaven head, a tall staff.
    s.variants["priest"] = {
        {{"shirt", "#efe6cf"}, {"pants", "#efe6cf"}, {"hair", "#caa07c"}, {"sash", "#b03a20"}},
        {prop("Hips",
              {Hips, "Robe", "torso", {0.4f, 0.86f, 0.32f}, {0, -0.42f, 0}, {0, 0, 0}, "#e4d9bd", 1.4f}),
         prop("Chest",
              {Chest, "Stole", "box", {0.08f, 0.5f, 0.24f}, {0.1f, 0.05f, 0}, {0, 0, -20}, "#b03a20"}),
         prop("WeaponHand_L",
              {LHand, "Staff", "cylinder", {0.035f, 1.7f, 0.035f}, {0, 0.15f, 0}, {0, 0, 0}, "#7a5230"})}};
    // Prisoners: torn grey clothes, bare feet, irons on both wrists.
    s.variants["prisoner"] = {
        {{"shirt", "#7d7466"},
         {"pants", "#5e574c"},
         {"hair", "#2a2219"},
         {"shoes", "#b08a68"},
         {"sash", "#4a443a"}},
        {prop("LeftLowerArm",
              {LLowerArm, "Irons", "cylinder", {0.1f, 0.05f, 0.1f}, {0, -0.23f, 0}, {0, 0, 0}, "#3a3a3e"}),
         prop("RightLowerArm",
              {RLowerArm, "Irons", "cylinder", {0.1f, 0.05f, 0.1f}, {0, -0.23f, 0}, {0, 0, 0}, "#3a3a3e"})}};
    s.variants["bystander"] = {{{"shirt", "#3f5f8a"}, {"sash", "#d0d0c8"}},
                               {prop("HeadTop", {Head,
                                                 "Headband",
                                                 "limb",
                                                 {0.22f, 0.04f, 0.235f},
                                                 {0, -0.07f, -0.01f},
                                                 {0, 0, 0},
                                                 "#d0d0c8",
                                                 1.0f})}};
    return s;
}

namespace {
using Json = nlohmann::json;

// Rounds in double so the JSON gets short decimals: 0.1f widens to about 0.100000001 and would be
// written with all those digits, but comes out as 0.1.
double R4(float v) {
    return std::round(static_cast<double>(v) * 1e4) / 1e4;
}
Json V3(const Vec3& v) {
    return Json::array({R4(v.x), R4(v.y), R4(v.z)});
}
// Angles above 180 are brought down by a full turn, so the hip's 270 about z is written as -90.
// Rounding to hundredths first removes the noise of the quaternion conversion, which also lets the
// zero test below catch tiny leftovers.
Json Eul(const Quat& q) {
    Vec3 e = nb::EulerAngles(q);
    for (int i = 0; i < 3; ++i) {
        if (e[i] > 180) e[i] -= 360;
        e[i] = static_cast<float>(std::round(static_cast<double>(e[i]) * 100) / 100);
        if (e[i] == 0) e[i] = 0;  // no "-0"
    }
    return V3(e);
}
// True for the spine and both upper legs, the bones whose local transforms must undo the hip's
// turn.
bool ChildOfHips(int b) {
    return kBones[b].parent == Hips;
}

/// Real local frame of a bone relative to its aligned one: only the hips differ.
Quat Frame(int b) {
    return b == Hips ? HipAxes() : nb::kIdentity;
}

// The centre and rotation move from aligned axes into the bone's real ones; the size stays,
// because it is measured along the shape's own axes. The hero's belt centre (0, 0.065, 0) becomes
// (-0.065, 0, 0). A hip part with zero angles still gets a "rotation" of 90 about z, while an
// unturned part on another bone leaves the key out. Taper 1 and empty names are left out as well.
Json PartJson(const Part& p) {
    const Quat toLocal = glm::inverse(Frame(p.bone));
    Json j{{"shape", p.shape}, {"size", V3(p.size)}, {"center", V3(toLocal * p.center)}};
    if (p.taper != 1) j["taper"] = R4(p.taper);
    const Quat rot = toLocal * nb::Euler(p.euler);
    if (nb::Angle(rot, nb::kIdentity) > 0.01f) j["rotation"] = Eul(rot);
    if (!p.name.empty()) j["name"] = p.name;
    j["color"] = p.color;
    return j;
}
}  // namespace

// Writes bones in table order, then attachments, then variants. Empty optional sections are
// dropped, so a reader has to accept missing "bodies", "variants", "palette" and "props" keys.
Json RigJson(const Skeleton& s) {
    Json j;
    j["name"] = s.name;
    j["palette"] = s.palette;
    Json bones = Json::array();
    for (int b = 0; b < kBoneCount; ++b) {
        Json bj{{"name", kBones[b].name}, {"human", std::string(nb::HumanBoneName(kBones[b].human))}};
        // The root gets a JSON null as its parent; other bones name theirs.
        bj["parent"] = kBones[b].parent < 0 ? Json() : Json(kBones[kBones[b].parent].name);
        Vec3 pos = s.offset[b];
        Quat rot = b == Hips ? HipAxes() : nb::kIdentity;
        // The hips carry the extra turn, so their direct children apply its inverse to both offset
        // and rotation. The two turns cancel, and the bones further down stay aligned with no
        // correction. For the hero's right thigh, (0.09, -0.06, 0) becomes (0.06, 0.09, 0). The
        // hips' own position is left alone, as it is measured outside their turned frame.
        if (ChildOfHips(b)) {
            pos = glm::inverse(HipAxes()) * pos;
            rot = glm::inverse(HipAxes());
        }
        bj["position"] = V3(pos);
        bj["rotation"] = Eul(rot);
        Json bodies = Json::array();
        for (const Part& p : s.parts)
            if (p.bone == b) bodies.push_back(PartJson(p));
        if (!bodies.empty()) bj["bodies"] = bodies;
        bones.push_back(bj);
    }
    j["bones"] = bones;
    Json atts = Json::array();
    for (const Attachment& a : s.attachments) {
        // Cancels the hip turn for points on the hips: HipHolster_R at (0.17, 0, 0.03) is written
        // as (0, 0.17, 0.03). On other bones this is the identity.
        const Quat toLocal = glm::inverse(Frame(a.bone));
        atts.push_back(Json{{"name", a.name},
                            {"bone", kBones[a.bone].name},
                            {"position", V3(toLocal * a.position)},
                            {"rotation", Eul(toLocal * nb::Euler(a.euler))}});
    }
    j["attachments"] = atts;
    if (!s.variants.empty()) {
        Json vars = Json::object();
        for (const auto& [name, v] : s.variants) {
            // A variant without palette changes, such as "male", still gets its entry under its
            // name, just without a "palette" key.
            Json vj = Json::object();
            if (!v.palette.empty()) vj["palette"] = v.palette;
            if (!v.props.empty()) {
                Json props = Json::array();
                // An attachment point on the hips already has the turn cancelled in its own
                // rotation, so a prop hung there must not be corrected again. That is why the test
                // is on the name "Hips" and not on the part's bone.
                for (const Prop& p : v.props) {
                    // Props hang on a bone or attachment frame; only the hip bone's is turned.
                    const Quat toLocal = p.attach == "Hips" ? glm::inverse(HipAxes()) : nb::kIdentity;
                    Json pj{{"name", p.part.name},     {"shape", p.part.shape},
                            {"size", V3(p.part.size)}, {"center", V3(toLocal * p.part.center)},
                            {"color", p.part.color},   {"attach", p.attach}};
                    const Quat rot = toLocal * nb::Euler(p.part.euler);
                    // Same threshold as in PartJson. A prop on "Hips" passes it even with zero
                    // angles, because the cancelling turn itself has to be written.
                    if (nb::Angle(rot, nb::kIdentity) > 0.01f) pj["rotation"] = Eul(rot);
                    if (p.part.taper != 1) pj["taper"] = R4(p.part.taper);
                    props.push_back(pj);
                }
                vj["props"] = props;
            }
            vars[name] = vj;
        }
        j["variants"] = vars;
    }
    return j;
}

}  // namespace gen
