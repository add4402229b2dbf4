#pragma once
// A picture for materials and UI sprites. The pixels live here; the renderer uploads them on
// first use and again whenever `revision` changes.
#include <memory>

#include "platform/core/asset_cache.h"
#include "platform/render/bitmap.h"

namespace nb {

struct Texture {
    Bitmap image;
    /// Repeat (true) or clamp at the edges.
    bool repeat = false;
    /// Smooth (true) or nearest-pixel sampling.
    bool linear = true;
    /// Smaller copies for distant or shrunk use (materials); off for pixel-exact atlases.
    bool mipmaps = true;
    /// Bump after changing `image` so the GPU copy is refreshed.
    int revision = 0;
    /// Frees the pixels once the GPU has them (material textures nobody reads back), keeping
    /// width and height. A texture that must be uploaded again is loaded again.
    bool releaseAfterUpload = false;
};

template <>
struct AssetLoader<Texture> {
    static std::shared_ptr<Texture> Load(const std::filesystem::path& file, Engine& engine);
};

}  // namespace nb
