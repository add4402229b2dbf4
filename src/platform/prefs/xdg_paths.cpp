/*
 * Resolves the per-user data and config directories. BaseDir tries the environment variable, then
 * joins a fallback onto the home directory from $HOME or the password database. The result is
 * absolute or empty, and no directory is created or checked for existence.
 */
#include "platform/prefs/xdg_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace nb {
namespace {

std::filesystem::path AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path p(value);
    return p.is_absolute() ? p : std::filesystem::path{};
}

std::filesystem::path HomeDir() {
    if (auto home = AbsoluteEnv("HOME"); !home.empty()) return home;
    // No usable $HOME (services, some sandboxes): ask the password database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no fixed limit to report; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user without an entry gives a return of 0 with a null result, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir) {
        std::filesystem::path p(result->pw_dir);
        if (p.is_absolute()) return p;
    }
    return {};
}

std::filesystem::path BaseDir(const char* envName, const char* homeRelative) {
    if (auto dir = AbsoluteEnv(envName); !dir.empty()) return dir;
    auto home = HomeDir();
    // Joining onto an empty home would produce a relative path such as ".config".
    return home.empty() ? home : home / homeRelative;
}

}  // namespace

std::filesystem::path XdgDataHome() {
    return BaseDir("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path XdgConfigHome() {
    return BaseDir("XDG_CONFIG_HOME", ".config");
}

}  // namespace nb
