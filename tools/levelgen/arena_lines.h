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
// Solid pieces go to "Environment", seen-only ones to "Props", on the current storey.
#include <map>
#include <string>

#include "piece_sink.h"

namespace levelgen {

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

/// Keeps the stands placed so far, for the crowd lines that fill them.
class ArenaLines {
  public:
    /// Builds a `stands`, `crowd` or `royalbox` line; false for any other line.
    bool Build(PieceSink& sink);

  private:
    std::map<std::string, StandsArc, std::less<>> stands_;
};

}  // namespace levelgen
