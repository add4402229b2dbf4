#include "platform/core/confined_path.h"

#include <algorithm>
#include <system_error>

namespace nb {

std::filesystem::path ConfinedPath(const std::filesystem::path& root, const std::string& relative,
                                   std::string& why) {
    why.clear();
    const std::filesystem::path p(relative);
    if (relative.empty()) {
        why = "empty path";
        return {};
    }
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        why = "absolute path";
        return {};
    }
    for (const auto& part : p) {
        if (part == "..") {
            why = "path climbs out with \"..\"";
            return {};
        }
    }
    if (relative.find('\0') != std::string::npos) {
        why = "path holds a NUL byte";
        return {};
    }
    const std::filesystem::path full = root / p;
    // Links are followed as the OS would; what they lead to must still be under the root.
    std::error_code ec;
    const auto realRoot = std::filesystem::weakly_canonical(root, ec);
    if (ec) return full;  // the root itself cannot be inspected: nothing under it will open either
    const auto realFull = std::filesystem::weakly_canonical(full, ec);
    if (ec) return full;
    auto r = realRoot.begin(), f = realFull.begin();
    for (; r != realRoot.end() && f != realFull.end(); ++r, ++f)
        if (*r != *f) break;
    // A trailing empty element ("dir/") in the root counts as matched.
    const bool inside = r == realRoot.end() || (std::next(r) == realRoot.end() && r->empty());
    if (!inside) {
        why = "a link leads outside " + root.string();
        return {};
    }
    return full;
}

}  // namespace nb
