#pragma once
// Per-user base directories, resolved the XDG way. Relative values in the environment are
// ignored (the XDG rule), so a stray variable never points our files at the working directory.
#include <filesystem>

namespace nb {

/// $XDG_DATA_HOME, else ~/.local/share; empty when no home directory can be found.
std::filesystem::path XdgDataHome();

/// $XDG_CONFIG_HOME, else ~/.config; empty when no home directory can be found.
std::filesystem::path XdgConfigHome();

}  // namespace nb
