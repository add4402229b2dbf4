/*
 * Decodes UTF-8, breaks it into measured lines and searches for the largest font size that fits a
 * box. LayoutText splits at newlines first and wraps each paragraph on its own, measuring with
 * MeasureLine throughout. BestFitSize runs that whole layout once for each size it tries.
 */
#include "platform/ui/text_layout.h"

namespace nb {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte gets 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits; each continuation adds six. 0xC3 0xA9 gives 3, then
        // (3 << 6) | 0x29 = 0xE9.
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cb >> 6) != 2) ok = false;
            c = (c << 6) | (cb & 0x3Fu);
        }
        out.push_back(ok ? c : U'\uFFFD');
        // After a bad sequence only the lead byte is consumed, so a valid character right behind
        // it is still decoded.
        i += ok ? static_cast<std::size_t>(len) : 1;
    }
    return out;
}

float MeasureLine(const Font& font, std::u32string_view line, float size) {
    float w = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        w += font.Advance(line[i], size);
        if (i + 1 < line.size()) w += font.Kern(line[i], line[i + 1], size);
    }
    return w;
}

TextLayout LayoutText(const Font& font, std::string_view text, float size, float maxWidth,
                      float lineSpacing) {
    TextLayout out;
    out.size = size;
    out.lineHeight = font.LineHeight(size) * lineSpacing;
    const std::u32string all = DecodeUtf8(text);
    const auto push = [&](std::u32string line) {
        const float w = MeasureLine(font, line, size);
        out.lines.push_back({std::move(line), w});
    };
    std::size_t start = 0;
    // Runs at least once, so empty text gives one empty line, and a trailing newline adds another.
    while (true) {
        const std::size_t nl = all.find(U'\n', start);
        const std::u32string_view para(all.data() + start,
                                       (nl == std::u32string::npos ? all.size() : nl) - start);
        if (maxWidth <= 0 || MeasureLine(font, para, size) <= maxWidth) {
            push(std::u32string(para));
        } else {
            // Greedy wrap: take words while they fit; a break eats the blanks at it.
            std::size_t i = 0;
            while (i < para.size()) {
                std::size_t end = i, lastBreak = std::u32string::npos;
                while (end < para.size()) {
                    if (para[end] == U' ') lastBreak = end;
                    if (MeasureLine(font, para.substr(i, end - i + 1), size) > maxWidth) break;
                    ++end;
                }
                if (end >= para.size()) {
                    push(std::u32string(para.substr(i)));
                    break;
                }
                // Cuts at the last space seen, else inside the word. With room for four
                // characters, "ab cd" stops at end = 4 with lastBreak = 2 and yields "ab", then
                // "cd". Taking at least i + 1 keeps the loop advancing when a single glyph is
                // wider than the box.
                std::size_t cut =
                    lastBreak != std::u32string::npos && lastBreak > i ? lastBreak : std::max(end, i + 1);
                // Blanks before the cut are dropped from the line and its width, but one character
                // always stays.
                std::size_t keep = cut;
                while (keep > i + 1 && para[keep - 1] == U' ') --keep;
                push(std::u32string(para.substr(i, keep - i)));
                i = cut;
                while (i < para.size() && para[i] == U' ') ++i;
            }
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    for (const auto& l : out.lines) out.extent.x = std::max(out.extent.x, l.width);
    out.extent.y = out.lineHeight * static_cast<float>(out.lines.size());
    return out;
}

int BestFitSize(const Font& font, std::string_view text, Vec2 box, int minSize, int maxSize, bool wrap,
                float lineSpacing) {
    // Sizes below 1 are raised to 1, and a maximum under the minimum collapses the range to the
    // minimum.
    int lo = std::max(1, minSize), hi = std::max(lo, maxSize), best = lo;
    while (lo <= hi) {
        // The binary search counts on larger sizes not fitting once a smaller one fails. For 10 to
        // 40 it tries 25, then 33 if that fits or 17 if not.
        const int mid = (lo + hi) / 2;
        const TextLayout l = LayoutText(font, text, static_cast<float>(mid), wrap ? box.x : 0, lineSpacing);
        // The small tolerance keeps float rounding from rejecting an exact fit.
        if (l.extent.x <= box.x + 0.01f && l.extent.y <= box.y + 0.01f) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

}  // namespace nb
