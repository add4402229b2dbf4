#pragma once
// A TrueType font (stb_truetype): metrics for layout, and glyph atlases baked per pixel size
// for drawing. Characters 32..255 (Latin-1) are covered; others draw as '?'.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/asset_cache.h"
#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace nb {

struct Glyph {
    /// Texture coordinates (u0, v0, u1, v1) in the atlas.
    Vec4 uv{0, 0, 0, 0};
    /// Quad relative to the pen on the baseline, pixels, y up: (x0, y0, x1, y1).
    Vec4 quad{0, 0, 0, 0};
    float advance = 0;
};

/// Glyphs of one pixel size and the picture holding them (white, coverage in alpha).
struct GlyphAtlas {
    int pixelSize = 0;
    std::shared_ptr<Texture> texture;
    std::vector<Glyph> glyphs;  // index = codepoint - 32
    const Glyph& Get(char32_t c) const;
};

class Font {
  public:
    /// Loads a .ttf; nullptr (and a log line) when missing or not a font.
    static std::shared_ptr<Font> FromFile(const std::filesystem::path& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Font size is the em size in pixels (as UI text sizes are usually meant).
    float Scale(float size) const;
    float Ascent(float size) const { return static_cast<float>(ascent_) * Scale(size); }
    float Descent(float size) const { return static_cast<float>(descent_) * Scale(size); }
    /// Baseline-to-baseline distance.
    float LineHeight(float size) const {
        return static_cast<float>(ascent_ - descent_ + lineGap_) * Scale(size);
    }
    float Advance(char32_t c, float size) const;
    float Kern(char32_t a, char32_t b, float size) const;
    /// The atlas for a pixel size (baked on first use; sizes are clamped to 6..160).
    const GlyphAtlas& Atlas(int pixelSize) const;

  private:
    Font() = default;
    struct Info;
    std::vector<unsigned char> data_;
    std::unique_ptr<Info> info_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    mutable std::mutex mutex_;
    mutable std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;
};

/// Default UI font of the system (DejaVu Sans from fonts-dejavu-core).
std::filesystem::path DefaultFontPath();

template <>
struct AssetLoader<Font> {
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, Engine& engine);
};

}  // namespace nb
