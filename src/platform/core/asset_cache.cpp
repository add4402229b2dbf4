/*
 * Resolves asset paths within the root; a refusal is logged and returned as an empty path, which
 * Load answers with an empty asset.
 */
#include "platform/core/asset_cache.h"

#include "platform/core/confined_path.h"
#include "platform/core/load_error.h"

namespace nb {

std::filesystem::path AssetCache::Resolve(const std::string& relative) const {
    std::string why;
    auto full = ConfinedPath(root_, relative, why);
    if (full.empty()) LogLoadError({relative, "", "", "refused asset path: " + why});
    return full;
}

}  // namespace nb
