// nb_app_icon: draws the game's desktop icon, a blade across a full moon on a night-blue
// rounded square, at the sizes the desktop asks for, into <dir>/icons/nightblade-<size>.png.
// Shapes are signed distance fields in icon units (0..1, y up), supersampled 4 × 4, so every
// size comes out smooth. Run: nb_app_icon [--out <packaging dir>]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/render/bitmap.h"

namespace {

using nb::Color;
using nb::Vec2;

float Circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}

float Box(Vec2 p, Vec2 c, Vec2 half, float round) {
    const Vec2 q = glm::abs(p - c) - half + Vec2(round);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

/// A box turned by `angle` radians about its centre.
float TurnedBox(Vec2 p, Vec2 c, Vec2 half, float angle, float round = 0) {
    const float s = std::sin(-angle), k = std::cos(-angle);
    const Vec2 d = p - c;
    return Box(Vec2(d.x * k - d.y * s, d.x * s + d.y * k), Vec2(0), half, round);
}

Color Over(Color dst, Color src, float coverage) {
    const float a = src.a * std::clamp(coverage, 0.0f, 1.0f);
    return {dst.r * (1 - a) + src.r * a, dst.g * (1 - a) + src.g * a, dst.b * (1 - a) + src.b * a,
            dst.a * (1 - a) + a};
}

/// The icon's colour at one point (transparent outside the rounded square).
Color Shade(Vec2 p, float px) {
    auto cover = [px](float d) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); };
    Color c{0, 0, 0, 0};
    // Night sky, lighter towards the top.
    const Color sky{0.05f + 0.08f * p.y, 0.07f + 0.10f * p.y, 0.16f + 0.20f * p.y, 1};
    c = Over(c, sky, cover(Box(p, {0.5f, 0.5f}, {0.47f, 0.47f}, 0.12f)));
    // The moon with a soft halo.
    const float moon = Circle(p, {0.56f, 0.58f}, 0.27f);
    c = Over(c, {0.95f, 0.90f, 0.72f, 1}, 0.35f * std::clamp(1 - moon / 0.08f, 0.0f, 1.0f) * (moon > 0));
    c = Over(c, {0.96f, 0.92f, 0.76f, 1}, cover(moon));
    c = Over(c, {0.85f, 0.80f, 0.62f, 1}, cover(Circle(p, {0.47f, 0.66f}, 0.05f)) * 0.6f);
    c = Over(c, {0.85f, 0.80f, 0.62f, 1}, cover(Circle(p, {0.64f, 0.49f}, 0.035f)) * 0.6f);
    // Rooftops of the castle town along the bottom.
    const float roofs = std::min(
        {Box(p, {0.5f, 0.12f}, {0.45f, 0.1f}, 0.0f), TurnedBox(p, {0.28f, 0.25f}, {0.16f, 0.03f}, 0.25f),
         TurnedBox(p, {0.72f, 0.22f}, {0.18f, 0.03f}, -0.22f), Box(p, {0.5f, 0.27f}, {0.07f, 0.08f}, 0.0f)});
    c = Over(c, {0.03f, 0.03f, 0.07f, 1},
             cover(std::max(roofs, Box(p, {0.5f, 0.5f}, {0.47f, 0.47f}, 0.12f))));
    // The blade: a steel edge from the lower left to the upper right, a red-wrapped hilt.
    const float angle = 0.78f;
    const Vec2 dir{std::cos(angle), std::sin(angle)};
    const Vec2 guard = Vec2(0.30f, 0.30f);
    c = Over(c, {0.02f, 0.02f, 0.04f, 1},
             cover(TurnedBox(p, guard + dir * 0.28f, {0.31f, 0.032f}, angle, 0.02f)));
    c = Over(c, {0.86f, 0.89f, 0.94f, 1},
             cover(TurnedBox(p, guard + dir * 0.28f, {0.29f, 0.018f}, angle, 0.015f)));
    c = Over(c, {0.10f, 0.10f, 0.12f, 1}, cover(TurnedBox(p, guard, {0.018f, 0.07f}, angle, 0.01f)));
    c = Over(c, {0.72f, 0.10f, 0.10f, 1},
             cover(TurnedBox(p, guard - dir * 0.1f, {0.085f, 0.024f}, angle, 0.012f)));
    return c;
}

nb::Bitmap Draw(int size) {
    nb::Bitmap bmp(size, size);
    constexpr int kSub = 4;
    const float px = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Color sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Vec2 p{(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub) * px,
                                 (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub) * px};
                    const Color c = Shade(p, px);
                    sum += Color(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
                }
            sum /= static_cast<float>(kSub * kSub);
            if (sum.a > 0) sum = Color(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a);
            bmp.SetPixel(x, y, sum);
        }
    return bmp;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = NB_PACKAGING_DIR;
    if (argc == 3 && std::string(argv[1]) == "--out") out = argv[2];
    std::filesystem::create_directories(out / "icons");
    for (int size : {48, 64, 128, 256}) {
        const auto file = out / "icons" / ("nightblade-" + std::to_string(size) + ".png");
        if (!nb::SavePng(Draw(size), file)) {
            std::fprintf(stderr, "nb_app_icon: cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}
