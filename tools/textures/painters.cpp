/*
 * Computes a colour and a height for a point (u, v) of a texture tile, one function per material.
 * Most painters split the tile into blocks, planks, threads or cells, vary the tone of each piece
 * by hashing its index, and add layered noise on top. AllPainters pairs the functions with names
 * and bump strengths for the caller, which samples them at pixel centres, so u and v stay between
 * 0 and 1. Heights are not clamped, as only their differences shape the normal map.
 */
#include "painters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "noise.h"

namespace tex {
namespace {

using nb::Vec3;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

float Sat(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}
// Also works with a above b, which turns the ramp round: Step(0.25, 0.12, x) is 1 up to 0.12 and 0
// from 0.25 on. Equal bounds would divide by zero.
float Step(float a, float b, float x) {
    const float t = Sat((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
// Negative input wraps upward, so -0.2 gives 0.8; Wood depends on this for points before a plank's
// joint.
float Fract(float x) {
    return x - std::floor(x);
}

// Ashlar courses: four rows of blocks, each row its own block count and offset.
Sample Stone(float u, float v) {
    const int rows = 4;
    const int row = static_cast<int>(v * rows);
    // Gives 2 or 3 blocks, or 4 if the hash is exactly 1. The count must be whole for the row to
    // meet itself at the tile's edge.
    const int count = 2 + static_cast<int>(Hash(row, 0, 11) * 2.0f);
    const float shift = Hash(row, 1, 11);
    const float bu = Fract(u * static_cast<float>(count) + shift);
    // The remainder gives a block cut by the tile's edge one index on both sides. With count 3 and
    // shift 0.4, u = 0.9 yields 3.1, so block 0, the same as at u = 0.
    const int block = static_cast<int>(std::floor(u * static_cast<float>(count) + shift)) % count;
    const float bv = Fract(v * rows);
    // Distance to the block's edge in tile units, mortar where it is small.
    const float edge =
        std::min(std::min(bu, 1 - bu) / static_cast<float>(count), std::min(bv, 1 - bv) / rows);
    // Full mortar up to 0.006 from the edge, none from 0.016 on.
    const float mortar = 1 - Step(0.006f, 0.016f, edge);
    // The period equals the frequency, 16 cells across the tile, so the grain at u = 1 continues
    // at u = 0. Changing one without the other can open a seam.
    const float grain = Fbm(u * 16, v * 16, 16, 4, 3);
    const float tone = 0.82f + 0.22f * Hash(block, row, 5) - 0.1f;
    const Vec3 rock = Vec3(0.58f, 0.56f, 0.52f) * (tone + 0.35f * (grain - 0.5f));
    const Vec3 joint(0.38f, 0.36f, 0.33f);
    const float bevel = Step(0.0f, 0.05f, edge);
    return {glm::mix(rock, joint, mortar), 0.25f + 0.6f * bevel + 0.15f * grain - 0.3f * mortar};
}

Sample Plaster(float u, float v) {
    const float blotch = Fbm(u * 4, v * 4, 4, 4, 21);
    const float fine = Fbm(u * 64, v * 64, 64, 2, 22);
    // Stains appear only where the noise exceeds 0.62 and are full from 0.8; the mix below then
    // tints by at most 35%.
    const float stain = Step(0.62f, 0.8f, Fbm(u * 3, v * 3, 3, 3, 23));
    Vec3 c = Vec3(0.88f, 0.85f, 0.78f) * (0.92f + 0.12f * blotch + 0.06f * (fine - 0.5f));
    c = glm::mix(c, Vec3(0.72f, 0.66f, 0.56f), stain * 0.35f);
    return {c, 0.5f + 0.25f * fine + 0.2f * blotch};
}

// Planks along u, five across v, each with its own end joint, tone and grain.
Sample Wood(float u, float v) {
    const int planks = 5;
    const int p = static_cast<int>(v * planks);
    const float pv = Fract(v * planks);
    const float joint = Hash(p, 3, 31);
    // Zero falls on the plank's end joint: with the joint at 0.3, u = 0.1 gives 0.8.
    const float pu = Fract(u - joint);
    // This width is a share of one plank, so 0.05 is 0.01 of the tile, while seamU's 0.006 is
    // already in tile units.
    const float seamV = 1 - Step(0.0f, 0.05f, std::min(pv, 1 - pv));
    const float seamU = 1 - Step(0.0f, 0.006f, std::min(pu, 1 - pu));
    const float seam = std::max(seamV, seamU);
    const float grain =
        Fbm(u * 4, v * 64 + static_cast<float>(p) * 3, 4, 4, 33 + static_cast<std::uint32_t>(p));
    // v * 64 times half a turn makes 32 whole waves per tile; the grain bends them by up to 3
    // waves.
    const float rings = 0.5f + 0.5f * std::sin((v * 64 + grain * 6) * kTau * 0.5f);
    const float tone = 0.85f + 0.25f * Hash(p, 9, 32);
    Vec3 c = Vec3(0.56f, 0.40f, 0.25f) * tone * (0.82f + 0.18f * rings + 0.15f * (grain - 0.5f));
    c = glm::mix(c, Vec3(0.18f, 0.12f, 0.08f), seam * 0.8f);
    return {c, 0.75f - 0.5f * seam + 0.08f * rings};
}

// Rows of rounded tiles, each row overlapping the one below (thicker at its lower edge).
Sample RoofTiles(float u, float v) {
    const int rows = 6, cols = 6;
    const float rv = Fract(v * rows);
    const int row = static_cast<int>(v * rows);
    // Odd rows move by half a tile. The row count must stay even, or the last and first rows would
    // line up where the texture repeats.
    const float shift = static_cast<float>(row % 2) * 0.5f;
    const float cu = Fract(u * cols + shift);
    // At u = 0.95 in an odd row this is 6.2, so column 0: the tile cut by the edge keeps one tone.
    const int col = static_cast<int>(std::floor(u * cols + shift)) % cols;
    const float arch = std::sin(cu * std::numbers::pi_v<float>);
    const float lap = 1 - rv;  // lower edge of the row sits on top of the next one
    const float h = 0.2f + 0.45f * std::sqrt(arch) + 0.3f * lap;
    const float shade = 0.75f + 0.25f * Step(0.0f, 0.12f, rv);
    const float grain = Fbm(u * 32, v * 32, 32, 3, 41);
    const float tone = 0.85f + 0.2f * Hash(col, row, 42);
    const Vec3 c = Vec3(0.34f, 0.36f, 0.40f) * tone * shade * (0.85f + 0.3f * arch) * (0.92f + 0.16f * grain);
    return {c, h};
}

Sample Cobbles(float u, float v) {
    const int n = 7;
    const Cells cell = Voronoi(u * n, v * n, n, 51);
    // Zero on the border between two cells and growing inward, so small values mark the earth
    // between stones.
    const float gap = cell.d2 - cell.d1;
    const float stone = Step(0.04f, 0.2f, gap);
    const float grain = Fbm(u * 32, v * 32, 32, 3, 52);
    const float tone = 0.75f + 0.35f * Hash(static_cast<int>(cell.id), 1, 53);
    const Vec3 rock = Vec3(0.55f, 0.53f, 0.50f) * tone * (0.9f + 0.2f * grain);
    const Vec3 earth = Vec3(0.28f, 0.25f, 0.21f) * (0.8f + 0.4f * grain);
    return {glm::mix(earth, rock, stone),
            0.15f + 0.7f * std::sqrt(stone) * (1 - cell.d1 * 0.4f) + 0.1f * grain};
}

Sample Grass(float u, float v) {
    const float patch = Fbm(u * 4, v * 4, 4, 4, 61);
    // The higher frequency along u makes the noise narrow in u and long in v, like blades.
    const float blades = Fbm(u * 128, v * 48, 128, 2, 62);
    const float dry = Step(0.55f, 0.75f, Fbm(u * 3, v * 3, 3, 3, 63));
    Vec3 c = glm::mix(Vec3(0.24f, 0.38f, 0.14f), Vec3(0.36f, 0.48f, 0.18f), patch);
    c = glm::mix(c, Vec3(0.52f, 0.50f, 0.28f), dry * 0.5f);
    c *= 0.75f + 0.5f * blades;
    return {c, 0.3f + 0.6f * blades};
}

Sample Dirt(float u, float v) {
    const float clods = Fbm(u * 8, v * 8, 8, 5, 71);
    const Cells pebble = Voronoi(u * 24, v * 24, 24, 72);
    const float stone =
        Step(0.25f, 0.12f, pebble.d1) * Step(0.5f, 0.8f, Hash(static_cast<int>(pebble.id), 0, 73));
    Vec3 c = Vec3(0.42f, 0.33f, 0.24f) * (0.75f + 0.45f * clods);
    c = glm::mix(c, Vec3(0.47f, 0.42f, 0.36f), stone * 0.45f);
    return {c, 0.3f + 0.4f * clods + 0.3f * stone};
}

Sample Sand(float u, float v) {
    // Ten ripples per tile, pushed sideways by up to 1.5 waves of noise.
    const float ripple = 0.5f + 0.5f * std::sin((v * 10 + Fbm(u * 4, v * 4, 4, 3, 81) * 1.5f) * kTau);
    const float fine = Hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 82);
    const Vec3 c = Vec3(0.80f, 0.72f, 0.55f) * (0.9f + 0.08f * ripple + 0.1f * (fine - 0.5f));
    return {c, 0.4f + 0.3f * ripple + 0.1f * fine};
}

// Crossing swells at whole wave counts, so the pattern repeats across the tile.
Sample Water(float u, float v) {
    float h = 0;
    h += 0.30f * std::sin((u * 3 + v * 2) * kTau);
    h += 0.20f * std::sin((u * -2 + v * 5) * kTau + 1.3f);
    h += 0.15f * std::sin((u * 7 - v * 3) * kTau + 0.4f);
    // The noise is recentred to -1..1. The four weights add up to 1, so h stays within -1..1 and
    // the colour mix below within 0..1.
    h += 0.35f * (Fbm(u * 8, v * 8, 8, 3, 91) - 0.5f) * 2;
    const Vec3 c = glm::mix(Vec3(0.10f, 0.24f, 0.28f), Vec3(0.16f, 0.34f, 0.36f), 0.5f + 0.5f * h);
    return {c, 0.5f + 0.25f * h};
}

// Plain weave: warp and weft threads alternating over and under.
Sample Cloth(float u, float v) {
    const int threads = 48;
    const float tu = Fract(u * threads), tv = Fract(v * threads);
    // Odd and even index sums form a checkerboard. The thread count must be even for the
    // alternation to carry on across the tile's edge.
    const bool over = ((static_cast<int>(u * threads) + static_cast<int>(v * threads)) & 1) != 0;
    const float warp = std::sin(tu * std::numbers::pi_v<float>),
                weft = std::sin(tv * std::numbers::pi_v<float>);
    const float h = over ? warp * 0.8f + 0.2f * weft : weft * 0.8f + 0.2f * warp;
    const float fade = Fbm(u * 4, v * 4, 4, 3, 101);
    const Vec3 c = Vec3(0.80f, 0.80f, 0.80f) * (0.8f + 0.2f * h) * (0.9f + 0.15f * fade);
    return {c, h};
}

Sample Metal(float u, float v) {
    const float brushed = Fbm(u * 2, v * 96, 2, 3, 111);
    const float dents = Fbm(u * 8, v * 8, 8, 3, 112);
    // About 1.5% of the cells pass the threshold; at 9 by 200 per tile they are long streaks along
    // u.
    const float scratch = Step(0.985f, 1.0f, Hash(static_cast<int>(u * 9), static_cast<int>(v * 200), 113));
    const Vec3 c =
        Vec3(0.70f, 0.71f, 0.73f) * (0.85f + 0.2f * brushed + 0.1f * dents) + Vec3(0.15f * scratch);
    return {c, 0.5f + 0.1f * brushed + 0.25f * dents};
}

}  // namespace

// The number scales the slopes of the normal map, so stone at 3.0 looks far rougher than metal at
// 0.8. The names become the picture file names.
std::vector<Painter> AllPainters() {
    return {{"stone", 3.0f, Stone},     {"plaster", 1.0f, Plaster},
            {"wood", 2.0f, Wood},       {"roof_tiles", 3.0f, RoofTiles},
            {"cobbles", 3.0f, Cobbles}, {"grass", 1.5f, Grass},
            {"dirt", 2.0f, Dirt},       {"sand", 1.0f, Sand},
            {"water", 2.0f, Water},     {"cloth", 1.5f, Cloth},
            {"metal", 0.8f, Metal}};
}

}  // namespace tex
