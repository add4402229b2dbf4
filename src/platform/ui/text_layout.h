#pragma once
// Breaking a string into lines for a box: explicit newlines, word wrap at spaces (a word wider
// than the box is split), widths from the font's advances and kerning. Pure computation, no
// GL: tests and layout code use it directly.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"

namespace nb {

struct TextLine {
    std::u32string text;
    float width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float size = 0;
    float lineHeight = 0;
    /// Widest line and total height (lines × line height).
    Vec2 extent{0, 0};
};

/// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view s);

/// Width of one line of text (no wrapping), trailing blanks included.
float MeasureLine(const Font& font, std::u32string_view line, float size);

/// Lays `text` out at `size`; `maxWidth` <= 0 means no wrapping.
TextLayout LayoutText(const Font& font, std::string_view text, float size, float maxWidth,
                      float lineSpacing = 1);

/// Largest size in [minSize, maxSize] at which the text fits `box` (width, height), or minSize.
int BestFitSize(const Font& font, std::string_view text, Vec2 box, int minSize, int maxSize, bool wrap,
                float lineSpacing = 1);

}  // namespace nb
