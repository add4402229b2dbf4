#pragma once
// How a mesh surface looks: base colour, optional textures, emissive glow. In scene files a
// material may name a library look ({"name": "stone"}); fields given beside the name adjust it
// (see material_library.h).
#include <string>

#include "platform/core/type_builder.h"
#include "platform/render/texture.h"

namespace nb {

/// Where texture coordinates come from.
enum class MaterialMapping {
    /// The mesh's own UVs, repeated `tiling` times.
    Uv,
    /// Projected along the face's main axis in the object's scaled space: `tiling` repeats per
    /// metre, so a wall of any size shows its texture at the same world scale.
    Box,
};

template <>
struct EnumNames<MaterialMapping> {
    static std::vector<std::pair<std::string_view, MaterialMapping>> Get() {
        return {{"uv", MaterialMapping::Uv}, {"box", MaterialMapping::Box}};
    }
};

struct Material {
    Color color{1, 1, 1, 1};
    /// Multiplied with `color`; none means plain colour.
    Asset<Texture> texture;
    /// Tangent-space normal map (used with box mapping, where the tangents are known).
    Asset<Texture> normalMap;
    /// Added after lighting (rgb; alpha unused).
    Color emissive{0, 0, 0, 0};
    /// No light, shadow or fog: the colour as is (markers, UI-like props).
    bool unlit = false;
    /// Uv mapping: repeats across the surface. Box mapping: repeats per metre.
    Vec2 tiling{1, 1};
    MaterialMapping mapping = MaterialMapping::Uv;
    /// Strength of the sun's highlight, 0 (matt) .. 1 (polished metal).
    float specular = 0;
    /// Moving ripples from the normal map, see-through at steep views (ponds, moats).
    bool water = false;
    /// The library look this material started from ("" for none).
    std::string name;
};

/// Reads {"name": ..., "color": ..., "texture": ..., ...}. A missing texture or an unknown
/// name gives one log line and the checker stand-in, never a failed load.
template <>
struct FieldTraits<Material> {
    static void Read(const nlohmann::json& v, Material& out, ReadContext& ctx);
};

}  // namespace nb
