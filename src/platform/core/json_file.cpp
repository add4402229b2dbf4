/*
 * Turns JSON from disk or memory into a LoadResult holding either a document or one error.
 * ReadJsonFile checks the file's type and size, reads it whole and hands the text to
 * ParseJsonText, which applies the size limit again for callers that start from text and adds the
 * depth limit. Parse exceptions are caught there and become errors.
 */
#include "platform/core/json_file.h"

#include <fstream>
#include <system_error>

namespace nb {

LoadResult<nlohmann::json> ParseJsonText(const std::string& text, const std::string& shownAs,
                                         const JsonReadOptions& options) {
    if (text.size() > options.maxBytes)
        return LoadResult<nlohmann::json>::Failed(
            {shownAs, "", "", "larger than " + std::to_string(options.maxBytes >> 20) + " MB"});
    // The parser itself keeps its own stack; the callback stops documents whose later walks
    // (copies, merges, builders) would recurse too deep.
    bool tooDeep = false;
    const int maxDepth = options.maxDepth;
    auto limit = [&tooDeep, maxDepth](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        // Returning false makes the parser discard values but not stop, so the flag stays set,
        // nothing further is kept, and the result has to be checked after parsing.
        if (depth > maxDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        auto doc = std::make_shared<nlohmann::json>(
            nlohmann::json::parse(text, limit, /*allow_exceptions=*/true, options.comments));
        if (tooDeep)
            return LoadResult<nlohmann::json>::Failed(
                {shownAs, "", "", "nested deeper than " + std::to_string(maxDepth) + " levels"});
        LoadResult<nlohmann::json> r;
        r.value = std::move(doc);
        return r;
    } catch (const nlohmann::json::exception& e) {
        // Text can be both too deep and malformed; the depth error takes precedence.
        if (tooDeep)
            return LoadResult<nlohmann::json>::Failed(
                {shownAs, "", "", "nested deeper than " + std::to_string(maxDepth) + " levels"});
        return LoadResult<nlohmann::json>::Failed(
            {shownAs, "", "", std::string("not valid JSON (") + e.what() + ")"});
    }
}

// A status that fails for another reason, such as denied permission, has a different type and
// gives false.
bool IsMissingFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found;
}

LoadResult<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, const std::string& shownAsIn,
                                        const JsonReadOptions& options) {
    const std::string shownAs = shownAsIn.empty() ? file.string() : shownAsIn;
    auto fail = [&](std::string why) { return LoadResult<nlohmann::json>::Failed({shownAs, "", "", why}); };
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // Tested before ec, because a missing path can set ec too and would then be reported as
    // unreadable.
    if (status.type() == std::filesystem::file_type::not_found) return fail("no such file");
    if (ec) return fail("cannot read it (" + ec.message() + ")");
    if (status.type() != std::filesystem::file_type::regular) return fail("not a regular file");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot read it (" + ec.message() + ")");
    // Checked before the buffer below is allocated, so an oversized file costs no memory.
    if (size > options.maxBytes) return fail("larger than " + std::to_string(options.maxBytes >> 20) + " MB");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open it");
    std::string text(static_cast<std::size_t>(size), '\0');
    // A read error (the file shrank, an I/O fault) sets failbit; nothing here throws.
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Comparing the count catches a file that became shorter after its size was taken.
    if (in.bad() || in.gcount() != static_cast<std::streamsize>(size)) return fail("cannot read it");
    return ParseJsonText(text, shownAs, options);
}

}  // namespace nb
