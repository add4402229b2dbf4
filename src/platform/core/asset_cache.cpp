#include "platform/core/asset_cache.h"

#include "platform/core/log.h"

namespace nb {

std::filesystem::path AssetCache::Resolve(const std::string& relative) const {
    const std::filesystem::path p(relative);
    // Scene files name assets; a name must never reach outside the asset folder.
    bool escapes = p.is_absolute() || relative.empty();
    for (const auto& part : p) {
        if (part == "..") escapes = true;
    }
    if (escapes) {
        Log::Warning("Asset path '" + relative +
                     "' refused: must be relative and stay inside the asset folder");
        return {};
    }
    return root_ / p;
}

}  // namespace nb
