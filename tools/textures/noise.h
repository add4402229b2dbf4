#pragma once
// Tileable noise for the texture painters: every function repeats with the given period (in
// lattice cells), so a texture built from them wraps without a seam.
#include <cstdint>

#include "platform/core/math.h"

namespace tex {

/// A repeatable hash of a lattice point and a seed, 0..1.
float Hash(int x, int y, std::uint32_t seed);
/// Smooth value noise in 0..1 at (x, y), repeating every `period` cells.
float ValueNoise(float x, float y, int period, std::uint32_t seed);
/// Sum of `octaves` value-noise layers (each twice the frequency, half the weight), 0..1.
float Fbm(float x, float y, int period, int octaves, std::uint32_t seed);

/// Nearest and second-nearest feature distances of a tiled cell pattern, and the nearest
/// cell's id (for per-stone colour).
struct Cells {
    float d1 = 0;
    float d2 = 0;
    std::uint32_t id = 0;
};
Cells Voronoi(float x, float y, int period, std::uint32_t seed);

}  // namespace tex
