/*
 * Draws a string as one textured quad per visible glyph. Populate takes lines and sizes from
 * Layout in canvas units, picks a glyph atlas for the size on screen, and places each line from
 * the rectangle's top according to the alignment. Layout relies on the RectTransform's size, so
 * the rectangle has to be laid out first. Without a usable font, measuring gives an empty result
 * and nothing is drawn.
 */
#include "platform/ui/text.h"

#include <cmath>

#include "platform/ui/ui_system.h"

namespace nb {

std::vector<std::pair<std::string_view, TextAnchor>> EnumNames<TextAnchor>::Get() {
    return {{"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight}};
}

const Font* Text::UsedFont() const {
    if (font) return font.get();
    return UiSystem::Of(engine()).DefaultFont();
}

TextLayout Text::Layout() const {
    const Font* f = UsedFont();
    if (!f) return {};
    const RectTransform* rt = rectTransform();
    // Without a rectangle the box is zero, and a zero width turns wrapping off.
    const Vec2 box = rt ? rt->size() : Vec2(0);
    int size = std::max(1, fontSize);
    if (bestFit) size = BestFitSize(*f, text, box, minSize, maxSize, wrap, lineSpacing);
    return LayoutText(*f, text, static_cast<float>(size), wrap ? box.x : 0, lineSpacing);
}

Vec2 Text::PreferredSize() const {
    const Font* f = UsedFont();
    if (!f) return {0, 0};
    // Measures at fontSize even when bestFit is on, since there is no box to fit.
    return LayoutText(*f, text, static_cast<float>(std::max(1, fontSize)), 0, lineSpacing).extent;
}

void Text::Populate(SpriteBatch& batch, const UiDrawContext& ctx) {
    if (text.empty()) return;
    const Font* f = UsedFont();
    RectTransform* rt = rectTransform();
    if (!f || !rt) return;
    const Color c = DrawColor();
    if (c.a <= 0.001f) return;
    const TextLayout lay = Layout();
    const Vec4 r = rt->rect();
    const Mat4& m = rt->transform().localToWorldMatrix();
    // Bake glyphs at the on-screen size so they stay sharp; quads are scaled back to canvas units.
    const float worldScale = std::sqrt(std::fabs(glm::determinant(glm::mat2{Vec2(m[0]), Vec2(m[1])})));
    // The root of the determinant averages both axis scales. Size 24 at world scale 2 asks for 48
    // pixel glyphs; if the atlas has that size, k below is 0.5 and brings the quads back to canvas
    // units.
    const int px = std::max(1, static_cast<int>(std::lround(lay.size * std::max(0.01f, worldScale))));
    const GlyphAtlas& atlas = f->Atlas(px);
    const float k = lay.size / static_cast<float>(atlas.pixelSize);
    // Depends on the enum's order, three columns per row: MiddleRight is 5, giving column 2 and
    // row 1.
    const int a = static_cast<int>(alignment);
    const int col = a % 3, row = a / 3;
    const float ascent = f->Ascent(lay.size);
    float top = r.y + r.w;  // upper
    if (row == 1) top = r.y + r.w * 0.5f + lay.extent.y * 0.5f;
    if (row == 2) top = r.y + lay.extent.y;
    SpriteTexture tex{atlas.texture, {}};
    (void)ctx;
    for (std::size_t li = 0; li < lay.lines.size(); ++li) {
        const TextLine& line = lay.lines[li];
        float x = r.x;
        if (col == 1) x = r.x + (r.z - line.width) * 0.5f;
        if (col == 2) x = r.x + r.z - line.width;
        // Lines step downward from the top, and the ascent leaves room for the first line's tall
        // glyphs.
        const float baseline = top - ascent - lay.lineHeight * static_cast<float>(li);
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const char32_t ch = line.text[i];
            const Glyph& g = atlas.Get(ch);
            // A space draws nothing but still advances x below.
            if (ch != U' ') {
                // The quad holds two opposite corners, not a corner and a size.
                const Vec4 q = g.quad * k;
                const auto at = [&](float lx, float ly) {
                    return Vec2(m * Vec4(x + lx, baseline + ly, 0, 1));
                };
                batch.Quad({at(q.x, q.y), at(q.z, q.y), at(q.z, q.w), at(q.x, q.w)}, g.uv, c, tex);
            }
            x += f->Advance(ch, lay.size);
            // Has to match MeasureLine's sum, or centred and right-aligned lines would drift from
            // their measured width.
            if (i + 1 < line.text.size()) x += f->Kern(ch, line.text[i + 1], lay.size);
        }
    }
}

}  // namespace nb
