#pragma once
// What the level builder lends the pieces written in their own files (the canal and its
// crossings, ring looks): the line being read and the groups objects go into.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace levelgen {

class PieceSink {
  public:
    using Json = nlohmann::ordered_json;
    virtual ~PieceSink() = default;

    // ---- the line being read: tokens, numbers, materials ------------------------------------
    virtual std::size_t Count() const = 0;
    virtual const std::string& Word(std::size_t i) const = 0;
    virtual float Num(std::size_t i) const = 0;
    virtual float Num(std::size_t i, float fallback) const = 0;
    /// A material of the library; fails the line otherwise.
    virtual const std::string& Mat(std::size_t i) const = 0;
    /// Throws naming the line.
    [[noreturn]] virtual void Fail(const std::string& why) const = 0;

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
};

/// The canal lines (`canal`, `slipway`, `bridge`, `ramp`); false when the line is none of them.
bool BuildCanalLine(PieceSink& sink);
/// Child 0 of a ring for the look `book`; null for any other look.
nlohmann::ordered_json RingLook(const std::string& look, const PieceSink& sink);

}  // namespace levelgen
