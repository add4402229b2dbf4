#pragma once
// A picture or flat colour filling its rectangle; "Filled" images show only `fillAmount` of
// themselves (horizontal, vertical or radial), for bars and cool-down rings. A named render
// texture (a mini-map camera's) can stand in for the sprite.
#include <string>

#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace nb {

class Image : public Graphic {
    NB_COMPONENT(Image)

  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Asset<Texture> sprite;
    /// Shown instead of the sprite when set (a camera's render texture by name).
    std::string renderTexture;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// 0..1 of the picture shown when Filled.
    float fillAmount = 1;
    /// Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: starts at the top.
    int fillOrigin = 0;
    /// Keeps the sprite's proportions inside the rectangle.
    bool preserveAspect = false;

    void Populate(SpriteBatch& batch, const UiDrawContext& ctx) override;

    static void Describe(TypeBuilder<Image>& t) {
        t.Inherit<Graphic>()
            .Field("sprite", &Image::sprite)
            .Field("renderTexture", &Image::renderTexture)
            .Field("type", &Image::type)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillAmount", &Image::fillAmount)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("preserveAspect", &Image::preserveAspect);
    }
};

template <>
struct EnumNames<Image::Type> {
    static std::vector<std::pair<std::string_view, Image::Type>> Get() {
        return {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}};
    }
};
template <>
struct EnumNames<Image::FillMethod> {
    static std::vector<std::pair<std::string_view, Image::FillMethod>> Get() {
        return {{"Horizontal", Image::FillMethod::Horizontal},
                {"Vertical", Image::FillMethod::Vertical},
                {"Radial360", Image::FillMethod::Radial360}};
    }
};

}  // namespace nb
