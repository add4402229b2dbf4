#include "platform/core/json_file.h"

#include <fstream>
#include <system_error>

namespace nb {
namespace {

/// Follows a document's nesting and builds nothing; stops once it is deeper than allowed.
class DepthProbe : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit DepthProbe(int maxDepth) : maxDepth_(maxDepth) {}
    bool tooDeep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }

  private:
    bool Enter() {
        // The top-level value is depth 0, as the parser's own callback counts it.
        tooDeep = ++depth_ > maxDepth_;
        return !tooDeep;
    }
    bool Leave() {
        --depth_;
        return true;
    }
    int maxDepth_;
    int depth_ = -1;
};

}  // namespace

LoadResult<nlohmann::json> ParseJsonText(const std::string& text, const std::string& shownAs,
                                         const JsonReadOptions& options) {
    if (text.size() > options.maxBytes)
        return LoadResult<nlohmann::json>::Failed(
            {shownAs, "", "", "larger than " + std::to_string(options.maxBytes >> 20) + " MB"});
    // The parser keeps its own stack, but later walks over a document (copies, merges,
    // builders) recurse: nesting is measured first, without building anything. (The parser's
    // callback form could stop it too, but it rescans the enclosing list at every closed object,
    // which is quadratic in a list of objects.)
    DepthProbe probe(options.maxDepth);
    if (!nlohmann::json::sax_parse(text, &probe, nlohmann::json::input_format_t::json, /*strict=*/true,
                                   options.comments) &&
        probe.tooDeep)
        return LoadResult<nlohmann::json>::Failed(
            {shownAs, "", "", "nested deeper than " + std::to_string(options.maxDepth) + " levels"});
    try {
        auto doc = std::make_shared<nlohmann::json>(
            nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, options.comments));
        LoadResult<nlohmann::json> r;
        r.value = std::move(doc);
        return r;
    } catch (const nlohmann::json::exception& e) {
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
