#pragma once
// Opens outside links. Only URLs whose scheme is on the allow-list (setting
// "open_url.allowedSchemes", default https and market) and that carry no spaces, control or
// shell characters are opened. The opener program (setting "open_url.opener", or the
// environment's NB_URL_OPENER, default xdg-open) is spawned with the URL as its one argument,
// never through a shell. A refused or failed open is logged, never fatal.
#include <string>
#include <vector>

namespace nb {

class Settings;

enum class OpenUrlResult { Opened, Refused, Failed };

/// Whether `url` is well formed and its scheme is allowed (no spaces, control or shell
/// characters).
bool IsUrlAllowed(const std::string& url, const std::vector<std::string>& allowedSchemes);
/// Opens `url` with `opener` (a program name looked up on PATH, or a path).
OpenUrlResult OpenUrl(const std::string& url, const std::vector<std::string>& allowedSchemes,
                      const std::string& opener = "xdg-open");
/// Opens `url` with the allow-list and opener from `settings` (NB_URL_OPENER wins).
OpenUrlResult OpenUrl(const std::string& url, const Settings& settings);

}  // namespace nb
