#pragma once
// Reading a JSON file the game did not write itself (assets, the user's settings, replays):
// only a regular file, of a sane size, nested no deeper than any of ours, parsed without
// exceptions escaping. Every JSON loader reads through here.
#include <cstddef>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/load_error.h"

namespace nb {

struct JsonReadOptions {
    /// Allows // and /* */ comments (hand-edited files such as the user's settings).
    bool comments = false;
    /// Larger files are refused before they are read.
    std::size_t maxBytes = std::size_t{64} << 20;
    /// Deeper nesting is refused: every walk over a document may then recurse safely.
    int maxDepth = 128;
};

/// The document in `file`, named `shownAs` in errors (empty: the path itself). A missing file,
/// a directory, an unreadable, oversized, too deeply nested or invalid one gives no value and
/// one error.
LoadResult<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, const std::string& shownAs = {},
                                        const JsonReadOptions& options = {});
/// The same checks for text already in memory.
LoadResult<nlohmann::json> ParseJsonText(const std::string& text, const std::string& shownAs,
                                         const JsonReadOptions& options = {});

/// True when `file` is missing (as opposed to present but unusable).
bool IsMissingFile(const std::filesystem::path& file);

}  // namespace nb
