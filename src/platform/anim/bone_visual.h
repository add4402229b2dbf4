#pragma once
// The primitive body drawn for a bone (or a prop hung on one). Plain data: the renderer reads
// it, nothing here draws.
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/core.h"

namespace nb {

enum class PrimitiveShape {
    Box,
    Sphere,
    Capsule,
    Cylinder,
    /// A sphere stretched to `size` on all three axes (heads, hoods, pads).
    Ellipsoid,
    /// A rounded, tapered body along y: `size` at its top, `taper` times as wide at its bottom.
    Limb,
    /// A limb with a squarer cross-section (chests, hips, skirts of armour).
    Torso,
};

template <>
struct EnumNames<PrimitiveShape> {
    static std::vector<std::pair<std::string_view, PrimitiveShape>> Get() {
        return {{"box", PrimitiveShape::Box},
                {"sphere", PrimitiveShape::Sphere},
                {"capsule", PrimitiveShape::Capsule},
                {"cylinder", PrimitiveShape::Cylinder},
                {"ellipsoid", PrimitiveShape::Ellipsoid},
                {"limb", PrimitiveShape::Limb},
                {"torso", PrimitiveShape::Torso}};
    }
};

/// One primitive in the object's local space. `size` is the full extent: a box's, ellipsoid's,
/// limb's or torso's width, height and depth; a sphere's diameter in x; a capsule's or
/// cylinder's diameter in x and total height (along its local y) in y.
class BoneVisual : public Component {
    NB_COMPONENT(BoneVisual)
  public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Vec3 size{0.1f, 0.1f, 0.1f};
    /// Centre of the primitive in the object's local space.
    Vec3 center{0, 0, 0};
    /// Rotation of the primitive in the object's local space.
    Quat rotation{1, 0, 0, 0};
    Color color{0.8f, 0.8f, 0.8f, 1.0f};
    /// Limb and torso: width at the bottom over width at the top.
    float taper = 1;

    static void Describe(TypeBuilder<BoneVisual>& t) {
        t.Field("shape", &BoneVisual::shape)
            .Field("size", &BoneVisual::size)
            .Field("center", &BoneVisual::center)
            .Field("rotation", &BoneVisual::rotation)
            .Field("color", &BoneVisual::color)
            .Field("taper", &BoneVisual::taper);
    }
};

}  // namespace nb
