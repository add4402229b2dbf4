/*
 * Creates, samples, edits, loads and saves images held as four bytes per pixel. Colours are floats
 * from 0 to 1 at the interface and bytes in rgba: ToByte converts on the way in, and Pixel divides
 * by 255 on the way out. Loading and saving both turn the rows over, since memory order is bottom
 * first. The two IMPLEMENTATION macros compile the stb function bodies here, so no other source
 * file in the program may define them.
 */
#include "platform/render/bitmap.h"

#include <algorithm>

#include "platform/core/load_error.h"
#include "platform/core/log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
// The SIMD paths fail to build unoptimised (sanitizer builds); decoding speed is not a concern.
#define STBI_NO_SIMD
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_PSD
#define STBI_NO_GIF
#include <stb_image.h>
#include <stb_image_write.h>

namespace nb {
namespace {
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

// Negative sizes become 0 and leave rgba empty. The byte count is multiplied as size_t, so it does
// not overflow int.
Bitmap::Bitmap(int w, int h, Color fill) : width(std::max(0, w)), height(std::max(0, h)) {
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = ToByte(fill.r);
        rgba[i + 1] = ToByte(fill.g);
        rgba[i + 2] = ToByte(fill.b);
        rgba[i + 3] = ToByte(fill.a);
    }
}

Color Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // In a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return Color(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

void Bitmap::SetPixel(int x, int y, Color c) {
    // Writes outside the picture are dropped, so callers may draw across an edge.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    rgba[i] = ToByte(c.r);
    rgba[i + 1] = ToByte(c.g);
    rgba[i + 2] = ToByte(c.b);
    rgba[i + 3] = ToByte(c.a);
}

Color Bitmap::Average(int x, int y, int w, int h) const {
    Color sum(0);
    int n = 0;
    // The loop bounds do the clipping: on a 10 x 10 picture, a 4 x 4 rectangle at (8, 8) visits 4
    // pixels, and the sum is divided by those 4, not by 16.
    for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx) {
            sum += Pixel(xx, yy);
            ++n;
        }
    // n stays 0 when the rectangle misses the picture or has no area, and must not be divided by.
    return n ? sum / static_cast<float>(n) : Color(0);
}

bool SavePng(const Bitmap& image, const std::filesystem::path& file) {
    // Must precede the pointer arithmetic below, which needs at least one row.
    if (image.empty()) {
        Log::Error("Render: nothing to save to " + file.string());
        return false;
    }
    const int stride = image.width * 4;
    // Our rows run bottom first; a negative stride from the last row writes them top first.
    const std::uint8_t* last = image.rgba.data() + static_cast<std::ptrdiff_t>(stride) * (image.height - 1);
    // This stb flag is global; clearing it keeps the copy below the only flip. With 3 rows, output
    // row 0 comes from row 2 and output row 2 from row 0.
    stbi_flip_vertically_on_write(0);
    std::vector<std::uint8_t> flipped(image.rgba.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(last - static_cast<std::ptrdiff_t>(stride) * y, stride,
                    flipped.data() + static_cast<std::ptrdiff_t>(stride) * y);
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, flipped.data(), stride)) {
        Log::Error("Render: cannot write PNG " + file.string());
        return false;
    }
    return true;
}

std::optional<Bitmap> LoadBitmapFile(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // The header alone says how large the picture claims to be: a few bytes can ask the
    // decoder for gigabytes, so an oversized one is refused before anything is allocated.
    if (stbi_info(file.string().c_str(), &w, &h, &n) && (w > kMaxBitmapSide || h > kMaxBitmapSide)) {
        LogLoadError({file.string(), "", "",
                      "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
                          std::to_string(kMaxBitmapSide) + " a side are loaded"});
        return std::nullopt;
    }
    // The setting stays on for later stb loads on this thread.
    stbi_set_flip_vertically_on_load_thread(1);
    // The final 4 makes stb deliver RGBA whatever the file holds; n only receives the file's own
    // channel count.
    std::uint8_t* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        LogLoadError(
            {file.string(), "", "",
             std::string("cannot read the image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "?")});
        return std::nullopt;
    }
    Bitmap img;
    img.width = w;
    img.height = h;
    // The vector cannot adopt stb's buffer, so the pixels are copied before stbi_image_free
    // releases it.
    img.rgba.assign(data, data + static_cast<std::ptrdiff_t>(w) * h * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace nb
