#pragma once
// A humanoid rig as data: a tree of named bones in their rest pose, each with primitive
// bodies, named attachment points for weapons and props, and variants that recolour the
// bodies or add props (the priest and prisoners reuse the civilian rig this way).
//
// File (assets/rigs/*.json):
//   { "name": "hero",
//     "palette": { "skin": "#c89a78", ... },
//     "bones": [ { "name": "Hips", "parent": null, "human": "Hips",
//                  "position": [0, 1, 0], "rotation": [0, 0, 270],
//                  "bodies": [ { "shape": "box", "size": [..], "center": [..],
//                                "rotation": [..], "color": "cloth" } ] }, ... ],
//     "attachments": [ { "name": "WeaponHand_R", "bone": "RightHand", "position": [..], "rotation": [..] } ],
//     "variants": { "priest": { "palette": { "cloth": "#f0e8d0" },
//                               "props": [ { "name": "Staff", "attach": "WeaponHand_L", "shape": "cylinder",
//                               ... } ] } } }
// Bones are listed parents first. Rotations are Euler degrees or [x, y, z, w]; colours are a
// palette slot name or a literal colour.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/anim_error.h"
#include "platform/anim/bone_visual.h"
#include "platform/anim/humanoid.h"
#include "platform/core/asset_cache.h"
#include "platform/core/math.h"

namespace nb {

class Engine;

struct RigBody {
    std::string name;  ///< Object name when hung as a prop; bodies of bones use the bone object.
    PrimitiveShape shape = PrimitiveShape::Box;
    Vec3 size{0.1f, 0.1f, 0.1f};
    Vec3 center{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    /// A palette slot, or empty when `color` is literal.
    std::string colorSlot;
    Color color{0.8f, 0.8f, 0.8f, 1};
    /// Limb and torso shapes: bottom width over top width.
    float taper = 1;
};

struct RigBone {
    std::string name;
    int parent = -1;  ///< Index into RigDesc::bones, -1 for the root bone.
    std::optional<HumanBone> human;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    std::vector<RigBody> bodies;
};

struct RigAttachment {
    std::string name;
    int bone = 0;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

struct RigProp {
    /// A bone or attachment name.
    std::string attach;
    RigBody body;
};

struct RigVariant {
    std::map<std::string, Color> palette;
    std::vector<RigProp> props;
};

struct RigDesc {
    std::string name;
    std::map<std::string, Color> palette;
    std::vector<RigBone> bones;
    std::vector<RigAttachment> attachments;
    std::map<std::string, RigVariant> variants;

    int FindBone(std::string_view boneName) const;
    int FindHumanBone(HumanBone bone) const;
    const RigVariant* FindVariant(std::string_view variant) const;
    /// The body's colour under a variant (empty: the rig's own palette).
    Color ResolveColor(const RigBody& body, const RigVariant* variant) const;

    /// Parses a rig; throws AnimDataError naming the bone and field at fault.
    static RigDesc FromJson(const nlohmann::json& j);
    /// Reads a file: the value, or no value and the error (a missing, unreadable or broken file).
    static LoadResult<RigDesc> LoadFile(const std::filesystem::path& file);
};

template <>
struct AssetLoader<RigDesc> {
    /// nullptr (after one error line naming the file, bone and field) for a missing or broken file.
    static std::shared_ptr<RigDesc> Load(const std::filesystem::path& file, Engine& engine);
};

}  // namespace nb
