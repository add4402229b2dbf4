#include "skeleton.h"

#include <cmath>

namespace gen {

using H = nb::HumanBone;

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

Quat HipAxes() {
    // Aligned -> hip frame: x toward the feet, y to the right, z out of the belly.
    return nb::Euler(0, 0, 270);
}

namespace {

struct Proportions {
    float hips, spine, chest, neck, head;
    float shoulderX, shoulderY, armOut, upperArm, foreArm;
    float legX, thigh, shin;
};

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

void Part2(Skeleton& s, Bone l, Bone r, const std::string& shape, Vec3 size, Vec3 center,
           const std::string& color) {
    s.parts.push_back({l, "", shape, size, {-center.x, center.y, center.z}, {0, 0, 0}, color});
    s.parts.push_back({r, "", shape, size, center, {0, 0, 0}, color});
}

/// Bodies shared by every body type, scaled to its proportions.
void Limbs(Skeleton& s, float arm, float leg, const std::string& upper, const std::string& lower,
           const std::string& hand, const std::string& thighColor, const std::string& shinColor,
           const std::string& shoe) {
    Part2(s, LShoulder, RShoulder, "box", {0.14f, 0.085f, 0.12f}, {0.07f, -0.02f, 0}, upper);
    Part2(s, LUpperArm, RUpperArm, "capsule", {arm, s.upperArm() + 0.03f, arm}, {0, -s.upperArm() * 0.5f, 0},
          upper);
    Part2(s, LLowerArm, RLowerArm, "capsule", {arm * 0.88f, s.foreArm() + 0.02f, arm * 0.88f},
          {0, -s.foreArm() * 0.5f, 0}, lower);
    Part2(s, LHand, RHand, "box", {0.08f, 0.11f, 0.05f}, {0, -0.055f, 0}, hand);
    Part2(s, LUpperLeg, RUpperLeg, "capsule", {leg, s.thigh() + 0.03f, leg}, {0, -s.thigh() * 0.5f, 0},
          thighColor);
    Part2(s, LLowerLeg, RLowerLeg, "capsule", {leg * 0.78f, s.shin() + 0.02f, leg * 0.78f},
          {0, -s.shin() * 0.5f, 0}, shinColor);
    Part2(s, LFoot, RFoot, "box", {0.10f, 0.075f, 0.25f}, {0, -0.0475f, 0.05f}, shoe);
}

Vec3 EulerOf(const Vec3& forward, const Vec3& up) {
    return nb::EulerAngles(nb::LookRotation(forward, up));
}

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
    s.attachments.push_back({"HeadTop", Head, {0, 0.21f, 0}, {0, 0, 0}});
}

}  // namespace

Skeleton HeroSkeleton() {
    Skeleton s;
    s.name = "hero";
    Lay(s, {1.0f, 0.10f, 0.18f, 0.22f, 0.09f, 0.05f, 0.19f, 0.13f, 0.28f, 0.25f, 0.09f, 0.43f, 0.425f});
    s.palette = {{"skin", "#d7a77f"},
                 {"suit", "#1d2027"},
                 {"wrap", "#3b404c"},
                 {"belt", "#8c1d1d"},
                 {"shoes", "#121212"}};
    s.parts.push_back({Hips, "", "box", {0.30f, 0.17f, 0.20f}, {0, 0, 0}, {0, 0, 0}, "suit"});
    s.parts.push_back({Hips, "Belt", "box", {0.31f, 0.05f, 0.21f}, {0, 0.065f, 0}, {0, 0, 0}, "belt"});
    s.parts.push_back({Spine, "", "box", {0.27f, 0.20f, 0.18f}, {0, 0.09f, 0}, {0, 0, 0}, "suit"});
    s.parts.push_back({Chest, "", "box", {0.36f, 0.25f, 0.22f}, {0, 0.11f, 0}, {0, 0, 0}, "suit"});
    s.parts.push_back({Neck, "", "cylinder", {0.09f, 0.10f, 0.09f}, {0, 0.04f, 0}, {0, 0, 0}, "wrap"});
    s.parts.push_back({Head, "", "sphere", {0.22f, 0.22f, 0.22f}, {0, 0.10f, 0}, {0, 0, 0}, "suit"});
    s.parts.push_back({Head, "Face", "box", {0.15f, 0.05f, 0.04f}, {0, 0.115f, 0.095f}, {0, 0, 0}, "skin"});
    Limbs(s, 0.095f, 0.14f, "suit", "wrap", "wrap", "suit", "wrap", "shoes");
    WeaponPoints(s);
    return s;
}

Skeleton GuardSkeleton() {
    Skeleton s;
    s.name = "guard";
    Lay(s, {1.04f, 0.11f, 0.20f, 0.23f, 0.09f, 0.06f, 0.20f, 0.15f, 0.30f, 0.27f, 0.10f, 0.45f, 0.445f});
    s.palette = {{"skin", "#c99a74"}, {"armor", "#8e939b"}, {"cloth", "#6b4a2f"},
                 {"trim", "#b48f3e"}, {"boots", "#3a2a1d"}, {"helmet", "#a2a8b0"}};
    s.parts.push_back({Hips, "", "box", {0.34f, 0.19f, 0.23f}, {0, 0, 0}, {0, 0, 0}, "cloth"});
    s.parts.push_back({Hips, "Belt", "box", {0.35f, 0.06f, 0.24f}, {0, 0.07f, 0}, {0, 0, 0}, "trim"});
    s.parts.push_back({Spine, "", "box", {0.32f, 0.22f, 0.21f}, {0, 0.10f, 0}, {0, 0, 0}, "armor"});
    s.parts.push_back({Chest, "", "box", {0.42f, 0.28f, 0.26f}, {0, 0.12f, 0}, {0, 0, 0}, "armor"});
    s.parts.push_back({Neck, "", "cylinder", {0.11f, 0.10f, 0.11f}, {0, 0.04f, 0}, {0, 0, 0}, "skin"});
    s.parts.push_back({Head, "", "sphere", {0.23f, 0.23f, 0.23f}, {0, 0.10f, 0.01f}, {0, 0, 0}, "skin"});
    s.parts.push_back(
        {Head, "Helmet", "cylinder", {0.25f, 0.13f, 0.25f}, {0, 0.17f, 0}, {0, 0, 0}, "helmet"});
    Limbs(s, 0.11f, 0.155f, "armor", "cloth", "skin", "cloth", "boots", "boots");
    WeaponPoints(s);
    auto plume = [](const std::string& color) {
        return Prop{"HeadTop",
                    {Head, "Plume", "box", {0.04f, 0.16f, 0.24f}, {0, 0.06f, -0.02f}, {0, 0, 0}, color}};
    };
    s.variants["Guard"] = {};
    s.variants["SwordGuard"] = {{{"cloth", "#2b3f7a"}}, {}};
    s.variants["CaptainGuard"] = {{{"cloth", "#4a2323"}}, {plume("#c01818")}};
    s.variants["CaptainFighter"] = {{{"cloth", "#5a1a1a"}}, {plume("#c01818")}};
    s.variants["ShieldGuard"] = {{},
                                 {{"LeftLowerArm",
                                   {LLowerArm,
                                    "Shield",
                                    "cylinder",
                                    {0.6f, 0.05f, 0.6f},
                                    {-0.07f, -0.14f, 0},
                                    {0, 0, 90},
                                    "#6b4a2a"}}}};
    s.variants["TowerCaptain"] = {{{"armor", "#5c5f66"}, {"helmet", "#5c5f66"}}, {}};
    s.variants["PersonalGuard"] = {{{"armor", "#d4af37"}, {"helmet", "#d4af37"}, {"cloth", "#3b2a10"}}, {}};
    s.variants["Gladiator"] = {{{"armor", "#c99a74"}, {"cloth", "#7a5a32"}, {"helmet", "#8a6d3b"}}, {}};
    s.variants["King"] = {
        {{"armor", "#7a1020"}, {"cloth", "#7a1020"}, {"helmet", "#e8c030"}},
        {{"HeadTop", {Head, "Crown", "cylinder", {0.2f, 0.08f, 0.2f}, {0, 0.0f, 0}, {0, 0, 0}, "#e8c030"}},
         {"Chest",
          {Chest, "Cape", "box", {0.44f, 0.95f, 0.03f}, {0, -0.28f, -0.15f}, {0, 0, 0}, "#5a0c18"}}}};
    return s;
}

Skeleton CivilianSkeleton() {
    Skeleton s;
    s.name = "civilian";
    Lay(s, {0.97f, 0.10f, 0.17f, 0.21f, 0.085f, 0.05f, 0.18f, 0.13f, 0.27f, 0.24f, 0.09f, 0.42f, 0.405f});
    s.palette = {{"skin", "#d9ad86"},
                 {"shirt", "#6a7f3a"},
                 {"pants", "#5b4632"},
                 {"shoes", "#2e2218"},
                 {"hair", "#3d2a1a"}};
    s.parts.push_back({Hips, "", "box", {0.31f, 0.17f, 0.21f}, {0, 0, 0}, {0, 0, 0}, "pants"});
    s.parts.push_back({Spine, "", "box", {0.29f, 0.20f, 0.20f}, {0, 0.09f, 0}, {0, 0, 0}, "shirt"});
    s.parts.push_back({Chest, "", "box", {0.35f, 0.24f, 0.22f}, {0, 0.11f, 0}, {0, 0, 0}, "shirt"});
    s.parts.push_back({Neck, "", "cylinder", {0.09f, 0.10f, 0.09f}, {0, 0.04f, 0}, {0, 0, 0}, "skin"});
    s.parts.push_back({Head, "", "sphere", {0.22f, 0.22f, 0.22f}, {0, 0.10f, 0.01f}, {0, 0, 0}, "skin"});
    s.parts.push_back(
        {Head, "Hair", "sphere", {0.225f, 0.16f, 0.23f}, {0, 0.15f, -0.015f}, {0, 0, 0}, "hair"});
    Limbs(s, 0.10f, 0.145f, "shirt", "shirt", "skin", "pants", "pants", "shoes");
    WeaponPoints(s);
    s.variants["male"] = {};
    s.variants["female"] = {
        {{"shirt", "#a0406a"}, {"hair", "#5a2e16"}},
        {{"Hips", {Hips, "Skirt", "cylinder", {0.36f, 0.46f, 0.36f}, {0, -0.2f, 0}, {0, 0, 0}, "#7a2e50"}},
         {"head", {Head, "HairLong", "box", {0.2f, 0.26f, 0.08f}, {0, 0.03f, -0.1f}, {0, 0, 0}, "hair"}}}};
    s.variants["priest"] = {
        {{"shirt", "#efe6cf"}, {"pants", "#efe6cf"}, {"hair", "#d8d8d8"}},
        {{"Hips", {Hips, "Robe", "cylinder", {0.42f, 0.84f, 0.42f}, {0, -0.42f, 0}, {0, 0, 0}, "#e4d9bd"}},
         {"WeaponHand_L",
          {LHand, "Staff", "cylinder", {0.035f, 1.7f, 0.035f}, {0, 0.15f, 0}, {0, 0, 0}, "#7a5230"}}}};
    s.variants["prisoner"] = {{{"shirt", "#7d7466"}, {"pants", "#5e574c"}, {"hair", "#2a2219"}}, {}};
    s.variants["bystander"] = {{{"shirt", "#3f5f8a"}}, {}};
    return s;
}

namespace {
using Json = nlohmann::json;

double R4(float v) {
    return std::round(static_cast<double>(v) * 1e4) / 1e4;
}
Json V3(const Vec3& v) {
    return Json::array({R4(v.x), R4(v.y), R4(v.z)});
}
Json Eul(const Quat& q) {
    Vec3 e = nb::EulerAngles(q);
    for (int i = 0; i < 3; ++i) {
        if (e[i] > 180) e[i] -= 360;
        e[i] = static_cast<float>(std::round(static_cast<double>(e[i]) * 100) / 100);
        if (e[i] == 0) e[i] = 0;  // no "-0"
    }
    return V3(e);
}
bool ChildOfHips(int b) {
    return kBones[b].parent == Hips;
}

/// Real local frame of a bone relative to its aligned one: only the hips differ.
Quat Frame(int b) {
    return b == Hips ? HipAxes() : nb::kIdentity;
}

Json PartJson(const Part& p) {
    const Quat toLocal = glm::inverse(Frame(p.bone));
    Json j{{"shape", p.shape}, {"size", V3(p.size)}, {"center", V3(toLocal * p.center)}};
    const Quat rot = toLocal * nb::Euler(p.euler);
    if (nb::Angle(rot, nb::kIdentity) > 0.01f) j["rotation"] = Eul(rot);
    if (!p.name.empty()) j["name"] = p.name;
    j["color"] = p.color;
    return j;
}
}  // namespace

Json RigJson(const Skeleton& s) {
    Json j;
    j["name"] = s.name;
    j["palette"] = s.palette;
    Json bones = Json::array();
    for (int b = 0; b < kBoneCount; ++b) {
        Json bj{{"name", kBones[b].name}, {"human", std::string(nb::HumanBoneName(kBones[b].human))}};
        bj["parent"] = kBones[b].parent < 0 ? Json() : Json(kBones[kBones[b].parent].name);
        Vec3 pos = s.offset[b];
        Quat rot = b == Hips ? HipAxes() : nb::kIdentity;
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
            Json vj = Json::object();
            if (!v.palette.empty()) vj["palette"] = v.palette;
            if (!v.props.empty()) {
                Json props = Json::array();
                for (const Prop& p : v.props) {
                    // Props hang on a bone or attachment frame; only the hip bone's is turned.
                    const Quat toLocal = p.attach == "Hips" ? glm::inverse(HipAxes()) : nb::kIdentity;
                    Json pj{{"name", p.part.name},     {"shape", p.part.shape},
                            {"size", V3(p.part.size)}, {"center", V3(toLocal * p.part.center)},
                            {"color", p.part.color},   {"attach", p.attach}};
                    const Quat rot = toLocal * nb::Euler(p.part.euler);
                    if (nb::Angle(rot, nb::kIdentity) > 0.01f) pj["rotation"] = Eul(rot);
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
