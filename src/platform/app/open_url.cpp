#include "platform/app/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/core/log.h"
#include "platform/prefs/settings.h"

extern char** environ;

namespace nb {

bool IsUrlAllowed(const std::string& url, const std::vector<std::string>& allowedSchemes) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (!std::all_of(scheme.begin(), scheme.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return false;
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return false;
    if (colon + 1 >= url.size()) return false;
    return std::find(allowedSchemes.begin(), allowedSchemes.end(), scheme) != allowedSchemes.end();
}

OpenUrlResult OpenUrl(const std::string& url, const std::vector<std::string>& allowedSchemes) {
    if (!IsUrlAllowed(url, allowedSchemes)) {
        Log::Warning("Open URL refused (scheme not allowed or malformed): " + url);
        return OpenUrlResult::Refused;
    }
    // posix_spawnp with an argument vector: the URL is one argument, never parsed by a shell.
    std::string prog = "xdg-open";
    char* args[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, args, environ) != 0) {
        Log::Warning("Open URL failed (xdg-open not available): " + url);
        return OpenUrlResult::Failed;
    }
    // Reaped off the main thread so the game never waits on the desktop.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return OpenUrlResult::Opened;
}

OpenUrlResult OpenUrl(const std::string& url, const Settings& settings) {
    return OpenUrl(url, settings.GetStringList("open_url.allowedSchemes", {"https", "market"}));
}

}  // namespace nb
