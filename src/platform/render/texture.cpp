/*
 * Loads a picture file into a new Texture with default settings, or null if the bitmap fails.
 */
#include "platform/render/texture.h"

namespace nb {

std::shared_ptr<Texture> AssetLoader<Texture>::Load(const std::filesystem::path& file, Engine&) {
    auto img = LoadBitmapFile(file);
    if (!img) return nullptr;
    auto t = std::make_shared<Texture>();
    t->image = std::move(*img);
    return t;
}

}  // namespace nb
