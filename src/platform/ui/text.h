#pragma once
// A text label: TrueType glyphs (DejaVu Sans unless a font asset is set) laid out in the
// rectangle with alignment, wrapping and optional best fit. The string is shown exactly as
// given, trailing blanks included.
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_layout.h"

namespace nb {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

template <>
struct EnumNames<TextAnchor> {
    static std::vector<std::pair<std::string_view, TextAnchor>> Get();
};

class Text : public Graphic {
    NB_COMPONENT(Text)

  public:
    Text() { raycastTarget = false; }

    std::string text;
    Asset<Font> font;
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Break lines at the rectangle's width.
    bool wrap = true;
    float lineSpacing = 1;
    /// Shrink or grow between minSize and maxSize to fit the rectangle.
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;

    /// The font used (the set asset, else the UI's default); nullptr if none could load.
    const Font* UsedFont() const;
    /// Lines as they would be drawn now, in canvas units.
    TextLayout Layout() const;
    /// Size the text wants without wrapping.
    Vec2 PreferredSize() const;

    void Populate(SpriteBatch& batch, const UiDrawContext& ctx) override;

    static void Describe(TypeBuilder<Text>& t) {
        t.Inherit<Graphic>()
            .Field("text", &Text::text)
            .Field("font", &Text::font)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Field("wrap", &Text::wrap)
            .Field("lineSpacing", &Text::lineSpacing)
            .Field("bestFit", &Text::bestFit)
            .Field("minSize", &Text::minSize)
            .Field("maxSize", &Text::maxSize);
    }
};

}  // namespace nb
