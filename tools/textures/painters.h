#pragma once
// The material painters: each fills a colour and a height field over one tile (u, v in 0..1,
// wrapping). The normal map is derived from the height afterwards.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace tex {

struct Sample {
    nb::Vec3 color;
    /// 0 (deepest groove) .. 1 (top of the surface).
    float height = 0.5f;
};

struct Painter {
    /// File stem under textures/: <name>.png and <name>_n.png.
    std::string name;
    /// How steep the normal map makes the height field.
    float bump = 2;
    std::function<Sample(float u, float v)> paint;
};

std::vector<Painter> AllPainters();

}  // namespace tex
