#pragma once
// Where the running program's assets are when nothing names them: beside an installed binary
// (<bin>/../share/nightblade), the source tree's folder for a binary in the build tree, then
// the configured install prefix.
#include <filesystem>
#include <string>

namespace nb {

/// The asset folder to use: `given` (--assets), else $NB_ASSETS, else the first of the places
/// above that holds a settings.json, else the source tree's folder.
std::filesystem::path FindAssets(const std::string& given);

/// The asset folder for a binary at `exe`, by the same rules without flag or environment.
std::filesystem::path AssetsForExecutable(const std::filesystem::path& exe);

}  // namespace nb
