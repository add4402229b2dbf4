#pragma once
// How a mesh surface looks: base colour, optional texture, emissive glow.
#include "platform/core/type_builder.h"
#include "platform/render/texture.h"

namespace nb {

struct Material {
    Color color{1, 1, 1, 1};
    /// Multiplied with `color`; none means plain colour.
    Asset<Texture> texture;
    /// Added after lighting (rgb; alpha unused).
    Color emissive{0, 0, 0, 0};
    /// No light, shadow or fog: the colour as is (markers, UI-like props).
    bool unlit = false;
    /// Texture repeats across the surface this many times.
    Vec2 tiling{1, 1};

    static void Describe(TypeBuilder<Material>& t) {
        t.Field("color", &Material::color)
            .Field("texture", &Material::texture)
            .Field("emissive", &Material::emissive)
            .Field("unlit", &Material::unlit)
            .Field("tiling", &Material::tiling);
    }
};

}  // namespace nb
