/*
 * Picks the folders for the app's own files and reads shipped files whole. AppStorage chooses at
 * compile time between Android's internal storage and the XDG folders, with empty paths for a
 * missing home. ReadPackedFile yields the complete file or nothing.
 */
#include "platform/app/device_storage.h"

#include <SDL.h>

#include "platform/core/log.h"
#include "platform/prefs/xdg_paths.h"

namespace nb {

DeviceStorage AppStorage() {
#ifdef __ANDROID__
    // Internal storage: no permission needed, nothing another app can read.
    const char* internal = SDL_AndroidGetInternalStoragePath();
    if (!internal) {
        Log::Warning(std::string("Storage: no internal storage path (") + SDL_GetError() +
                     "); progress is kept in memory");
        return {};
    }
    return {std::filesystem::path(internal), std::filesystem::path(internal)};
#else
    // An empty home stays empty: joining it would give the relative path "nightblade", a folder
    // under the current directory.
    const auto data = XdgDataHome(), config = XdgConfigHome();
    return {data.empty() ? data : data / "nightblade", config.empty() ? config : config / "nightblade"};
#endif
}

std::optional<std::vector<std::uint8_t>> ReadPackedFile(const std::string& path, std::int64_t maxBytes) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        Log::Warning("Storage: cannot open packed file '" + path + "': " + SDL_GetError());
        return std::nullopt;
    }
    const Sint64 size = SDL_RWsize(rw);
    // Tested while still signed: a negative size means SDL could not tell it, and as a size_t it
    // would be huge.
    if (size < 0 || size > maxBytes) {
        Log::Warning("Storage: packed file '" + path + "' is unreadable or too large (" +
                     std::to_string(size) + " bytes, limit " + std::to_string(maxBytes) + ")");
        SDL_RWclose(rw);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t got = 0;
    // A read may return less than asked, say 6 of 10 bytes; the next then asks for 4 at offset 6.
    while (got < bytes.size()) {
        const std::size_t n = SDL_RWread(rw, bytes.data() + got, 1, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    SDL_RWclose(rw);
    if (got != bytes.size()) {
        Log::Warning("Storage: packed file '" + path + "' ended early");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace nb
