/*
 * Loads a TrueType file into memory, answers layout questions in pixels and bakes glyph atlases
 * for drawing. FromFile fills the bytes and the parsed info that the metrics and the baking read.
 * Characters pass through Covered both when measured and when drawn, so the two agree on '?'
 * outside 32..255. Atlases are kept per clamped pixel size under a mutex and live as long as the
 * font.
 */
#include "platform/ui/font.h"

#include <cmath>
#include <fstream>

#include "platform/core/load_error.h"
#include "platform/core/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace nb {
namespace {
constexpr char32_t kFirst = 32;
constexpr char32_t kLast = 255;
constexpr int kCount = static_cast<int>(kLast - kFirst + 1);
char32_t Covered(char32_t c) {
    return c >= kFirst && c <= kLast ? c : U'?';
}
}  // namespace

// Defined here so that the header needs no stb_truetype.
struct Font::Info {
    stbtt_fontinfo font;
};

const Glyph& GlyphAtlas::Get(char32_t c) const {
    // Covered keeps the index within 0..223; an uncovered character lands on '?', 63 - 32 = 31.
    return glyphs[static_cast<std::size_t>(Covered(c) - kFirst)];
}

std::filesystem::path DefaultFontPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::shared_ptr<Font> Font::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LogLoadError({file.string(), "", "", "cannot open the font"});
        return nullptr;
    }
    // The constructor is private, so make_shared cannot be used.
    std::shared_ptr<Font> f(new Font());
    f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->info_ = std::make_unique<Info>();
    // Finding the offset reads the file header, so data under 12 bytes is turned away first.
    const int offset = f->data_.size() >= 12 ? stbtt_GetFontOffsetForIndex(f->data_.data(), 0) : -1;
    // The parsed info keeps a pointer into data_, which must not change or move from here on.
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
        LogLoadError({file.string(), "", "", "not a TrueType font"});
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f->info_->font, &f->ascent_, &f->descent_, &f->lineGap_);
    return f;
}

// Defaulted here, where Info is complete, as unique_ptr needs to delete it.
Font::~Font() = default;

float Font::Scale(float size) const {
    return stbtt_ScaleForMappingEmToPixels(&info_->font, size);
}

float Font::Advance(char32_t c, float size) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info_->font, static_cast<int>(Covered(c)), &adv, &lsb);
    return static_cast<float>(adv) * Scale(size);
}

float Font::Kern(char32_t a, char32_t b, float size) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(Covered(a)),
                                                            static_cast<int>(Covered(b)))) *
           Scale(size);
}

const GlyphAtlas& Font::Atlas(int pixelSize) const {
    // The atlas may differ in size from the request, so read its pixelSize when scaling quads.
    pixelSize = std::clamp(pixelSize, 6, 160);
    // Held through the baking, so two threads cannot bake the same size twice.
    std::lock_guard lock(mutex_);
    auto& slot = atlases_[pixelSize];
    if (slot) return *slot;
    auto atlas = std::make_unique<GlyphAtlas>();
    atlas->pixelSize = pixelSize;
    // Roughly the glyph area with room to spare, as a power of two.
    int dim = 64;
    while (dim * dim < kCount * pixelSize * pixelSize * 2 && dim < 4096) dim *= 2;
    // Size 16 asks for 224 * 16 * 16 * 2 = 114688 texels; 256 * 256 is too few, so dim is 512.
    std::vector<unsigned char> alpha(static_cast<std::size_t>(dim) * static_cast<std::size_t>(dim));
    std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(kCount));
    stbtt_pack_context pc;
    stbtt_PackBegin(&pc, alpha.data(), dim, dim, 0, 1, nullptr);
    // STBTT_POINT_SIZE makes this the em size, matching Scale; a bare number would mean ascent to
    // descent.
    stbtt_PackFontRange(&pc, data_.data(), 0, STBTT_POINT_SIZE(static_cast<float>(pixelSize)),
                        static_cast<int>(kFirst), kCount, packed.data());
    stbtt_PackEnd(&pc);
    auto tex = std::make_shared<Texture>();
    tex->image = Bitmap(dim, dim, {1, 1, 1, 0});
    // The packer writes rows top first; our pictures run bottom first.
    for (int y = 0; y < dim; ++y)
        for (int x = 0; x < dim; ++x)
            tex->image.rgba[(static_cast<std::size_t>(dim - 1 - y) * static_cast<std::size_t>(dim) +
                             static_cast<std::size_t>(x)) *
                                4 +
                            3] = alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(dim) +
                                       static_cast<std::size_t>(x)];
    tex->linear = true;
    tex->mipmaps = false;
    const float inv = 1.0f / static_cast<float>(dim);
    atlas->glyphs.resize(static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        const auto& p = packed[static_cast<std::size_t>(i)];
        Glyph& g = atlas->glyphs[static_cast<std::size_t>(i)];
        // The rows were flipped above, so v is flipped too and the glyph's lower edge y1 gives v0.
        g.uv = {static_cast<float>(p.x0) * inv, 1.0f - static_cast<float>(p.y1) * inv,
                static_cast<float>(p.x1) * inv, 1.0f - static_cast<float>(p.y0) * inv};
        // The packer's offsets run y down: yoff -10 and yoff2 2 become y0 = -2 and y1 = 10.
        g.quad = {p.xoff, -p.yoff2, p.xoff2, -p.yoff};
        g.advance = p.xadvance;
    }
    atlas->texture = std::move(tex);
    slot = std::move(atlas);
    return *slot;
}

std::shared_ptr<Font> AssetLoader<Font>::Load(const std::filesystem::path& file, Engine&) {
    return Font::FromFile(file);
}

}  // namespace nb
