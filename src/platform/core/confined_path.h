#pragma once
// Paths named by data (scene files, settings, replays) are confined to the folder they are
// meant for: the asset root or one of the user's data folders. Every loader that turns a name
// from a file into a path goes through ConfinedPath.
#include <filesystem>
#include <string>

namespace nb {

/// `root / relative`, or empty (with `why` set) when `relative` is empty, absolute, climbs
/// with "..", or leads outside `root` once the links along the existing part of it are
/// followed.
std::filesystem::path ConfinedPath(const std::filesystem::path& root, const std::string& relative,
                                   std::string& why);

}  // namespace nb
