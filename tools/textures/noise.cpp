/*
 * Builds repeating noise from one integer hash of lattice points. ValueNoise blends the hashes of
 * a cell's four corners, Fbm layers ValueNoise, and Voronoi uses the hash to scatter a point in
 * each cell. Repetition comes from wrapping lattice coordinates before they are hashed, so periods
 * must be positive whole numbers.
 */
#include "noise.h"

#include <cmath>

namespace tex {
namespace {

// C++ remainders keep the sign of v: -1 % 4 is -1, which becomes 3 here.
int Wrap(int v, int period) {
    const int m = v % period;
    return m < 0 ? m + period : m;
}

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

}  // namespace

float Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly; the result can be exactly 1.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

float ValueNoise(float x, float y, int period, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
    const auto h = [&](int dx, int dy) { return Hash(Wrap(x0 + dx, period), Wrap(y0 + dy, period), seed); };
    const float a = h(0, 0) + (h(1, 0) - h(0, 0)) * fx;
    const float b = h(0, 1) + (h(1, 1) - h(0, 1)) * fx;
    return a + (b - a) * fy;
}

float Fbm(float x, float y, int period, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(x, y, period, seed + static_cast<std::uint32_t>(i) * 101u) * weight;
        total += weight;
        x *= 2;
        y *= 2;
        // The period doubles along with the coordinates, so each octave still closes at the same
        // tile edge.
        period *= 2;
        weight *= 0.5f;
    }
    // Dividing by the summed weights keeps the range at 0..1; octaves must be at least 1.
    return sum / total;
}

Cells Voronoi(float x, float y, int period, std::uint32_t seed) {
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    Cells c{1e9f, 1e9f, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int gx = Wrap(cx + dx, period), gy = Wrap(cy + dy, period);
            // The hash takes the wrapped cell but the position the unwrapped one, so a neighbour
            // across the seam lies at its true distance. Points stay 0.15 to 0.85 into their cell.
            const float px = static_cast<float>(cx + dx) + 0.15f + 0.7f * Hash(gx, gy, seed);
            const float py = static_cast<float>(cy + dy) + 0.15f + 0.7f * Hash(gx, gy, seed + 7);
            const float d = std::hypot(px - x, py - y);
            if (d < c.d1) {
                c.d2 = c.d1;
                c.d1 = d;
                c.id = static_cast<std::uint32_t>(gy * period + gx);
            } else if (d < c.d2) {
                c.d2 = d;
            }
        }
    return c;
}

}  // namespace tex
