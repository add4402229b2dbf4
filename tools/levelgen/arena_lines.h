#pragma once
// The lines that build an arena with an audience (the final challenge):
//
//   stands   NAME MAT x z inner tiers from to [base]   tiered stands round (x, z): a podium
//            wall `base` high at radius `inner`, then `tiers` steps of seats rising outward
//            and a back wall, over the arc from `from` to `to` degrees (0 is +z, 90 is +x)
//   crowd    NAME STANDS count                          `count` cheering bystanders
//            ("prefabs/Bystander", under "Crowd") spread over those stands' seats
//   royalbox NAME x z yaw [base]                        the king's box: a floor at `base`, a
//            balustrade toward local -z, a canopy on four posts, a throne and two banners
//
// The builder turns the shapes into solid ("Environment") or seen-only ("Props") pieces.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelgen {

/// One primitive for the builder: centre, size and turn about the vertical axis.
struct Shape {
    std::string group;  // "Environment" or "Props"
    std::string name;
    std::string primitive;  // "Box", "Cylinder", "Sphere"
    std::string mat;
    float x = 0, y = 0, z = 0;
    float sx = 1, sy = 1, sz = 1;
    float yaw = 0;
    bool solid = false;
    float glow = 0;
};

struct StandsArc {
    std::string name, mat;
    float x = 0, z = 0, inner = 0;
    int tiers = 0;
    float from = 0, to = 360;
    float base = 0;
};

/// Depth and rise of one tier of seats.
inline constexpr float kTierDepth = 1.0f;
inline constexpr float kTierRise = 0.6f;
/// Closest spacing of two bystanders along a tier.
inline constexpr float kSeatSpacing = 0.9f;

/// A seat: where a bystander stands (its feet) and the way it faces (toward the middle).
struct Seat {
    float x = 0, y = 0, z = 0, yaw = 0;
    int tier = 0;
};

/// The pieces that arena lines add to a template.
struct ArenaPieces {
    std::vector<Shape> shapes;
    std::vector<std::pair<std::string, nlohmann::ordered_json>> objects;  // group, object
};

/// Keeps the stands placed so far, for the crowd lines that fill them.
class ArenaLines {
  public:
    static bool Handles(const std::string& command);
    /// Builds one line (its words, the command first). Throws std::invalid_argument saying
    /// what is wrong with the line.
    ArenaPieces Build(const std::vector<std::string>& words);

    /// The stands' pieces; throws std::invalid_argument on an empty or inverted arc, no tiers
    /// or a radius that is not positive.
    static std::vector<Shape> BuildStands(const StandsArc& s);
    /// `count` seats over the tiers and the arc, evenly and the same every run; throws
    /// std::invalid_argument when the stands cannot seat that many.
    static std::vector<Seat> CrowdSeats(const StandsArc& s, int count);
    /// How many the stands seat.
    static int Capacity(const StandsArc& s);

  private:
    std::map<std::string, StandsArc, std::less<>> stands_;
};

}  // namespace levelgen
