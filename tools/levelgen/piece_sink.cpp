/*
 * Splits one description line into positional words and `key=value` options, and turns them into
 * checked numbers, materials and option values on request. Read replaces the state of the line
 * before, and the getters then work on that state. Each refusal goes through Fail, which throws a
 * LineError with the line's number and first word. Looking an option up marks it as taken, so
 * CheckOptionsTaken belongs after the line's builder has run.
 */
#include "piece_sink.h"

#include <cmath>
#include <sstream>

#include <fmt/format.h>

namespace levelgen {

namespace {

/// A number word as a whole of it ("1.5", "-3", "2e1"); not "1.5m", "nan" or "inf".
std::optional<float> ParseNumberWord(const std::string& w) {
    std::size_t used = 0;
    float v = 0;
    try {
        v = std::stof(w, &used);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
    // stof stops quietly at the first character it can't use and accepts `nan` and `inf`, hence
    // both tests.
    if (used != w.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

/// Whole numbers in a description count steps, tiers or hit points: far below this.
constexpr float kWholeLimit = 1e7f;

std::optional<int> ParseWholeWord(const std::string& w) {
    const auto v = ParseNumberWord(w);
    // Whole in value, not in spelling: `2e1` gives 20, `1.5` nothing. The limit also keeps the
    // cast within int.
    if (!v || *v != std::floor(*v) || std::abs(*v) > kWholeLimit) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

const std::map<std::string, std::string, std::less<>>& MaterialPalette() {
    static const std::map<std::string, std::string, std::less<>> p{
        {"stone", "#9c968a"},     {"stone_dark", "#6d685f"}, {"plaster", "#d8cdb4"}, {"wood", "#8b6b4a"},
        {"wood_dark", "#5a4330"}, {"roof_tiles", "#8e3f2c"}, {"cobbles", "#80796d"}, {"grass", "#6a8a4a"},
        {"dirt", "#8a7352"},      {"sand", "#b39a6e"},       {"water", "#3f6f8f"},   {"cloth", "#d8d0bc"},
        {"cloth_red", "#9c2a2a"}, {"metal", "#6e7378"},      {"gold", "#c9a233"}};
    return p;
}

// The base is initialised first, so the message is formatted before `word` is moved from.
LineError::LineError(int line, std::string word, const std::string& why)
    : std::runtime_error(fmt::format("line {}: {} ({})", line, why, word)),
      line_(line),
      word_(std::move(word)),
      why_(why) {}

bool PieceSink::Read(int number, const std::string& text) {
    line_ = number;
    words_.clear();
    options_.clear();
    taken_.clear();
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        // Only a leading `#` starts a comment; `a#b` stays a word.
        if (w[0] == '#') break;
        const auto eq = w.find('=');
        // The first word is the command, even one that looks like an option.
        if (eq == std::string::npos || words_.empty()) {
            words_.push_back(std::move(w));
            continue;
        }
        if (eq == 0) Fail("an option without a name: " + w);
        // emplace keeps the first value and reports the repeat, so a second `health=` fails
        // instead of being dropped.
        if (!options_.emplace(w.substr(0, eq), w.substr(eq + 1)).second) Fail("option given twice: " + w);
    }
    return !words_.empty();
}

void PieceSink::CheckOptionsTaken() const {
    for (const auto& [key, value] : options_)
        if (!taken_.count(key)) Fail(fmt::format("unknown option {}={}", key, value));
}

void PieceSink::Fail(const std::string& why) const {
    // Read can fail before any word is stored, hence the empty fallback.
    throw LineError(line_, words_.empty() ? std::string() : words_[0], why);
}

const std::string& PieceSink::Word(std::size_t i) const {
    // Index 0 is the command, so `i` matches the argument's place counted from 1.
    if (i >= words_.size()) Fail(fmt::format("argument {} missing", i));
    return words_[i];
}

float PieceSink::Num(std::size_t i) const {
    const auto v = ParseNumberWord(Word(i));
    if (!v) Fail("not a number: " + Word(i));
    return *v;
}

int PieceSink::Whole(std::size_t i) const {
    const auto v = ParseWholeWord(Word(i));
    if (!v) Fail("not a whole number: " + Word(i));
    return *v;
}

const std::string& PieceSink::Mat(std::size_t i) const {
    if (!MaterialPalette().count(Word(i))) Fail("unknown material " + Word(i));
    return Word(i);
}

std::optional<std::string> PieceSink::Option(const std::string& key) const {
    const auto it = options_.find(key);
    if (it == options_.end()) return std::nullopt;
    // Marked even in a const getter, which is why `taken_` is mutable; an absent key is not
    // recorded.
    taken_.insert(key);
    return it->second;
}

std::optional<int> PieceSink::WholeOption(const std::string& key, int lo, int hi) const {
    const auto value = Option(key);
    if (!value) return std::nullopt;
    const auto v = ParseWholeWord(*value);
    // Both bounds are allowed; an absent option returned above without failing.
    if (!v || *v < lo || *v > hi)
        Fail(fmt::format("{} is a whole number from {} to {}: {}={}", key, lo, hi, key, *value));
    return v;
}

}  // namespace levelgen
