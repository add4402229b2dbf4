/*
 * Finds the asset folder by trying candidates in order: the command line, NB_ASSETS, a share
 * folder near the executable, the source tree for a built binary, then the installed path. Folders
 * the user names are taken unchecked; the others must hold settings.json, except the final
 * fallback.
 */
#include "platform/app/asset_location.h"

#include <cstdlib>
#include <system_error>

#ifndef NB_SOURCE_ASSETS
#define NB_SOURCE_ASSETS "assets"
#endif
#ifndef NB_BUILD_TREE
#define NB_BUILD_TREE ""
#endif
#ifndef NB_INSTALLED_ASSETS
#define NB_INSTALLED_ASSETS ""
#endif

namespace nb {

namespace {
bool HoldsAssets(const std::filesystem::path& dir) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_regular_file(dir / "settings.json", ec);
}

bool IsInside(const std::filesystem::path& file, const std::filesystem::path& dir) {
    if (dir.empty()) return false;
    // Compares path text only: for dir /b/build, /b/build/bin/x gives bin/x and /b/other gives
    // ../other.
    const auto rel = file.lexically_relative(dir);
    return !rel.empty() && *rel.begin() != "..";
}
}  // namespace

std::filesystem::path AssetsForExecutable(const std::filesystem::path& exe) {
    if (!exe.empty()) {
        // For /opt/bin/nightblade this is /opt/share/nightblade.
        const auto beside = exe.parent_path().parent_path() / "share" / "nightblade";
        if (HoldsAssets(beside)) return beside;
        // A binary that was built here and not installed runs on the sources' assets.
        if (IsInside(exe, NB_BUILD_TREE) && HoldsAssets(NB_SOURCE_ASSETS)) return NB_SOURCE_ASSETS;
    }
    if (HoldsAssets(NB_INSTALLED_ASSETS)) return NB_INSTALLED_ASSETS;
    return NB_SOURCE_ASSETS;
}

std::filesystem::path FindAssets(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("NB_ASSETS"); env && *env) return env;
    std::error_code ec;
    // If the link cannot be read, the empty path skips the candidates that depend on the
    // executable.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return AssetsForExecutable(ec ? std::filesystem::path() : exe.lexically_normal());
}

}  // namespace nb
