#pragma once
// Where the app keeps its own files and how it reads the ones it ships, per platform. On
// Linux: progress under $XDG_DATA_HOME/nightblade, settings under $XDG_CONFIG_HOME/nightblade,
// assets from the asset folder. On Android: both in the app's internal storage (private to
// the app, kept across updates, removed with it), assets packed in the APK and read through
// SDL's RWops, which on Linux read plain files, so the same reader runs and is tested here.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nb {

struct DeviceStorage {
    /// Progress (the preferences database).
    std::filesystem::path data;
    /// The user's settings override.
    std::filesystem::path config;
};

/// This platform's folders for the app's own files; empty paths when there is no home
/// (the stores then run in memory).
DeviceStorage AppStorage();

/// A whole shipped file through SDL's RWops: a path inside the APK's assets on Android, any
/// readable file elsewhere. nullopt (with one log line) when it cannot be read or is larger
/// than `maxBytes`.
std::optional<std::vector<std::uint8_t>> ReadPackedFile(const std::string& path,
                                                        std::int64_t maxBytes = 256ll << 20);

}  // namespace nb
