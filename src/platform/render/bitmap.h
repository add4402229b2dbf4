#pragma once
// An RGBA8 picture in memory, rows bottom first (GL's order). Frame captures, textures and
// font atlases are all Images.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace nb {

struct Bitmap {
    int width = 0;
    int height = 0;
    /// width × height × 4 bytes; row 0 is the bottom row.
    std::vector<std::uint8_t> rgba;

    Bitmap() = default;
    Bitmap(int w, int h, Color fill = {0, 0, 0, 0});
    bool empty() const { return width <= 0 || height <= 0; }
    /// Colour at (x, y) counted from the bottom-left, 0..1; outside gives transparent black.
    Color Pixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    /// Mean colour of a rectangle (clipped to the image).
    Color Average(int x, int y, int w, int h) const;
};

/// Writes a PNG (top row first, as viewers expect). Logs and returns false on failure.
bool SavePng(const Bitmap& image, const std::filesystem::path& file);
/// Pictures larger than this a side are refused (no texture of ours comes near it).
inline constexpr int kMaxBitmapSide = 8192;
/// Reads PNG/JPEG/TGA/BMP; nullopt (and a log line) when missing, broken or oversized.
std::optional<Bitmap> LoadBitmapFile(const std::filesystem::path& file);

}  // namespace nb
