#pragma once
// What every family of description lines builds with: the line being read (its words, parsed
// and checked the one way) and the builder's groups that the objects go into. The builder
// derives from it; each family of lines is a function or a small class taking it.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelgen {

/// The material library's names and the plain colours that stand in for them.
const std::map<std::string, std::string, std::less<>>& MaterialPalette();

/// A bad description line: its number, its first word and what is wrong with it.
class LineError : public std::runtime_error {
  public:
    LineError(int line, std::string word, const std::string& why);
    int line() const { return line_; }
    const std::string& word() const { return word_; }
    /// What is wrong, without the line's place.
    const std::string& why() const { return why_; }

  private:
    int line_;
    std::string word_, why_;
};

class PieceSink {
  public:
    using Json = nlohmann::ordered_json;
    virtual ~PieceSink() = default;

    // ---- the line being read --------------------------------------------------------------------
    // Words split at white space up to a `#`; `key=value` words are the line's options, apart
    // from its positional words.
    std::size_t Count() const { return words_.size(); }
    const std::string& Word(std::size_t i) const;
    float Num(std::size_t i) const;
    float Num(std::size_t i, float fallback) const { return i < Count() ? Num(i) : fallback; }
    /// A whole number (a count of steps, tiers, people).
    int Whole(std::size_t i) const;
    int Whole(std::size_t i, int fallback) const { return i < Count() ? Whole(i) : fallback; }
    /// A material of the library.
    const std::string& Mat(std::size_t i) const;
    /// The value of option `key`, if the line has it; an option no line family asks for fails
    /// the line once it is built.
    std::optional<std::string> Option(const std::string& key) const;
    /// Option `key` as a whole number from `lo` to `hi`.
    std::optional<int> WholeOption(const std::string& key, int lo, int hi) const;
    /// Throws a LineError for the line being read.
    [[noreturn]] void Fail(const std::string& why) const;

    // ---- objects ----------------------------------------------------------------------------
    /// A primitive mesh object centred at (x, y, z); solid ones get a matching box collider.
    virtual Json Piece(const std::string& name, const char* primitive, const std::string& mat, float x,
                       float y, float z, float sx, float sy, float sz, float yaw, bool solid,
                       float glow) const = 0;
    virtual void Add(const std::string& group, Json object) = 0;
    /// An object placed by an earlier line in `group`, or null.
    virtual const Json* Find(const std::string& group, const std::string& name) const = 0;
    /// Height the cast and loose props of the following lines stand on.
    virtual float Storey() const = 0;
    /// The template's root object, the start of every object path.
    virtual const std::string& RootName() const = 0;

  protected:
    /// Starts reading line `number`; false when it holds no words (blank or a comment).
    bool Read(int number, const std::string& text);
    /// Fails the line on an option nothing asked for.
    void CheckOptionsTaken() const;

  private:
    int line_ = 0;
    std::vector<std::string> words_;
    std::map<std::string, std::string, std::less<>> options_;
    mutable std::set<std::string, std::less<>> taken_;
};

/// The canal lines (`canal`, `slipway`, `bridge`, `ramp`); false when the line is none of them.
bool BuildCanalLine(PieceSink& sink);
/// The goal ring (`ring`), with the looks of what it gives; false for any other line.
bool BuildRingLine(PieceSink& sink);
/// The townsfolk (`route`, `civilian`, `priest`); false for any other line.
bool BuildTownsfolkLine(PieceSink& sink);

}  // namespace levelgen
