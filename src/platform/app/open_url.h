#pragma once
// Opens outside links. Only URLs whose scheme is on the allow-list (setting
// "open_url.allowedSchemes", default https and market) are opened, through xdg-open with an
// argument vector, never a shell. A refused or failed open is logged, never fatal.
#include <string>
#include <vector>

namespace nb {

class Settings;

enum class OpenUrlResult { Opened, Refused, Failed };

/// Whether `url` is well formed and its scheme is allowed (no spaces or control characters).
bool IsUrlAllowed(const std::string& url, const std::vector<std::string>& allowedSchemes);
OpenUrlResult OpenUrl(const std::string& url, const std::vector<std::string>& allowedSchemes);
OpenUrlResult OpenUrl(const std::string& url, const Settings& settings);

}  // namespace nb
