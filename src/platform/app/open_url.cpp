#include "platform/app/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/core/log.h"
#include "platform/prefs/settings.h"

extern char** environ;

namespace nb {

namespace {
// Characters no link of ours needs and a shell or a desktop handler might act on. `&`, `?`,
// `=` and `+` stay: query strings need them, and no shell ever sees the URL.
constexpr std::string_view kRefused = "\"'`$;|<>\\^{}";

bool IsControlOrSpace(unsigned char c) {
    return c <= 0x20 || c == 0x7f;
}

/// The URL as a log line may show it: hostile bytes would otherwise forge log lines.
std::string Printable(const std::string& url) {
    std::string out = url.substr(0, 200);
    for (char& c : out)
        if (IsControlOrSpace(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) c = '?';
    return out;
}
}  // namespace

bool IsUrlAllowed(const std::string& url, const std::vector<std::string>& allowedSchemes) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A scheme starts with a letter, so the argument can never read as an option.
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    if (!std::all_of(scheme.begin(), scheme.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return false;
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) {
            return IsControlOrSpace(c) || c >= 0x80 ||
                   kRefused.find(static_cast<char>(c)) != std::string_view::npos;
        }))
        return false;
    return std::find(allowedSchemes.begin(), allowedSchemes.end(), scheme) != allowedSchemes.end();
}

OpenUrlResult OpenUrl(const std::string& url, const std::vector<std::string>& allowedSchemes,
                      const std::string& opener) {
    if (!IsUrlAllowed(url, allowedSchemes)) {
        Log::Warning("Open URL refused (scheme not allowed or characters a link must not carry): " +
                     Printable(url));
        return OpenUrlResult::Refused;
    }
    // An argument vector: the URL is one argument, never parsed by a shell.
    std::string prog = opener;
    std::string arg = url;
    char* args[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (opener.empty() || posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, args, environ) != 0) {
        Log::Warning("Open URL failed (no opener '" + Printable(opener) + "'): " + Printable(url));
        return OpenUrlResult::Failed;
    }
    Log::Info("Open URL: " + Printable(url));
    // Reaped off the main thread so the game never waits on the desktop.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return OpenUrlResult::Opened;
}

OpenUrlResult OpenUrl(const std::string& url, const Settings& settings) {
    std::string opener = settings.GetString("open_url.opener", "xdg-open");
    if (const char* env = std::getenv("NB_URL_OPENER"); env && *env) opener = env;
    return OpenUrl(url, settings.GetStringList("open_url.allowedSchemes", {"https", "market"}), opener);
}

}  // namespace nb
