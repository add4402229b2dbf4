// nb_ui_icons: draws the HUD's button pictures (round dark discs with a white glyph) into
// <assets>/ui/icons/. Shapes are signed distance fields in icon units (0..1, y up), so the
// edges come out anti-aliased at any size. Run: nb_ui_icons [--out <assets dir>]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/render/bitmap.h"

namespace {

using nb::Vec2;
using Shape = std::function<float(Vec2)>;

constexpr int kSize = 128;
constexpr float kPi = std::numbers::pi_v<float>;

// The sign convention for every shape here is negative inside, zero on the edge and positive
// outside, in icon units. Union, Cut and the pixel coverage in Draw all rely on it.
float Circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}

float Segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    // Projects p onto the line through a and b, then clamps so that points past either end measure
    // to that end, which gives Capsule its round caps. a and b must differ, or this divides by
    // zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}

float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    return Segment(p, a, b) - r;
}

float Box(Vec2 p, Vec2 c, Vec2 half, float round) {
    // The half extents include the rounding: the box shrinks by round here and grows back by it
    // below. With half.x 0.17 and round 0.06, a point 0.17 right of the centre has q.x 0.06, and
    // 0.06 - 0.06 puts it exactly on the edge. Keep round no larger than the smaller half extent.
    const Vec2 q = glm::abs(p - c) - half + Vec2(round);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

/// A stroke along a circle from angle a0 to a1 (degrees, counter-clockwise from +x).
float Arc(Vec2 p, Vec2 c, float radius, float a0, float a1, float width) {
    const Vec2 d = p - c;
    // atan2 gives -180..180, so the angle is lifted by full turns until it reaches a0. For a sweep
    // of 120 to 240, a point at -150 becomes 210 and counts as inside. a0 should not be below
    // -180, since angles are never lowered.
    float a = std::atan2(d.y, d.x) * 180 / kPi;
    while (a < a0) a += 360;
    if (a <= a1) return std::abs(glm::length(d) - radius) - width;
    const auto end = [&](float deg) {
        return c + radius * Vec2(std::cos(deg * kPi / 180), std::sin(deg * kPi / 180));
    };
    // Outside the sweep the nearest part of the stroke is one of its end points, so the ends come
    // out round. width is half the stroke's thickness.
    return std::min(glm::length(p - end(a0)), glm::length(p - end(a1))) - width;
}

float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    // Distances stay squared until the return, so the root is taken once. v must not be empty, and
    // neighbouring points must differ because the edge length is a divisor below.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Flips the sign for each edge that a horizontal ray from p crosses, so an odd count means
        // inside. Either winding order works. The >= and < pair counts a vertex shared by two
        // edges once, not twice.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Union(std::initializer_list<float> ds) {
    // The nearest shape wins. The list needs at least one entry.
    return std::min(ds);
}
float Cut(float a, float b) {
    // Negating b turns it inside out, so the larger value keeps only the part of a that lies
    // outside b.
    return std::max(a, -b);
}

// ---- glyphs ---------------------------------------------------------------------------------

float Fist(Vec2 p) {
    float d = Union({Box(p, {0.5f, 0.56f}, {0.17f, 0.12f}, 0.06f),
                     Capsule(p, {0.37f, 0.43f}, {0.55f, 0.43f}, 0.05f),
                     Box(p, {0.52f, 0.3f}, {0.1f, 0.09f}, 0.02f)});
    // The grooves are cut after the union, so they go through the merged shape. They run past the
    // palm's top edge at 0.68, leaving the fingers open at the top.
    for (float x : {0.43f, 0.51f, 0.59f}) d = Cut(d, Capsule(p, {x, 0.6f}, {x, 0.72f}, 0.012f));
    // The lower capsule overlaps the palm, so without this groove the two would merge into one
    // blob.
    d = Cut(d, Capsule(p, {0.34f, 0.47f}, {0.58f, 0.47f}, 0.01f));
    return d;
}

float Kick(Vec2 p) {
    // Subtracting a constant from the distance grows the outline by 0.025 and rounds its outer
    // corners.
    const float boot =
        Polygon(
            p,
            {{0.34f, 0.78f}, {0.52f, 0.78f}, {0.52f, 0.46f}, {0.7f, 0.38f}, {0.72f, 0.27f}, {0.34f, 0.27f}}) -
        0.025f;
    return Union({boot, Capsule(p, {0.78f, 0.34f}, {0.86f, 0.38f}, 0.016f),
                  Capsule(p, {0.79f, 0.26f}, {0.88f, 0.26f}, 0.016f),
                  Capsule(p, {0.78f, 0.18f}, {0.86f, 0.14f}, 0.016f)});
}

/// A blade's swoosh: a crescent opening toward the lower right.
float Crescent(Vec2 p, Vec2 c, float r) {
    // The cutting circle's offset scales with r, so the crescent keeps its proportions: at r 0.24
    // the offset is (0.056, -0.064).
    return Cut(Circle(p, c, r), Circle(p, c + Vec2(0.07f, -0.08f) * (r / 0.3f), r));
}

float Slash(Vec2 p) {
    return Crescent(p, {0.52f, 0.46f}, 0.3f);
}

float DoubleSlash(Vec2 p) {
    return Union({Crescent(p, {0.46f, 0.54f}, 0.24f), Crescent(p, {0.58f, 0.4f}, 0.24f)});
}

float Shoot(Vec2 p) {
    return Union({Capsule(p, {0.26f, 0.26f}, {0.66f, 0.66f}, 0.022f),
                  Polygon(p, {{0.77f, 0.77f}, {0.58f, 0.71f}, {0.71f, 0.58f}}),
                  Capsule(p, {0.26f, 0.26f}, {0.2f, 0.36f}, 0.016f),
                  Capsule(p, {0.26f, 0.26f}, {0.36f, 0.2f}, 0.016f),
                  Capsule(p, {0.33f, 0.33f}, {0.27f, 0.43f}, 0.016f),
                  Capsule(p, {0.33f, 0.33f}, {0.43f, 0.27f}, 0.016f)});
}

float Sword(Vec2 p) {
    return Union({Polygon(p, {{0.47f, 0.36f}, {0.53f, 0.36f}, {0.53f, 0.76f}, {0.5f, 0.83f}, {0.47f, 0.76f}}),
                  Capsule(p, {0.39f, 0.35f}, {0.61f, 0.35f}, 0.024f),
                  Capsule(p, {0.5f, 0.33f}, {0.5f, 0.22f}, 0.024f), Circle(p, {0.5f, 0.2f}, 0.032f)});
}

float Bow(Vec2 p) {
    const Vec2 c{0.64f, 0.5f};
    const float r = 0.28f;
    // The string's ends sit on the arc at 120 and 240 degrees; change these angles together with
    // the Arc call below.
    const Vec2 top = c + r * Vec2(std::cos(2 * kPi / 3), std::sin(2 * kPi / 3));
    const Vec2 bottom = c + r * Vec2(std::cos(4 * kPi / 3), std::sin(4 * kPi / 3));
    return Union({Arc(p, c, r, 120, 240, 0.032f), Capsule(p, top, bottom, 0.009f),
                  Capsule(p, {0.36f, 0.5f}, {0.7f, 0.5f}, 0.014f),
                  Polygon(p, {{0.76f, 0.5f}, {0.68f, 0.54f}, {0.68f, 0.46f}})});
}

float Star(Vec2 p) {
    std::vector<Vec2> v;
    for (int i = 0; i < 8; ++i) {
        const float a = (15.0f + 45.0f * static_cast<float>(i)) * kPi / 180;
        // Alternating radii over eight points 45 degrees apart give four tips, the first at 15
        // degrees.
        const float r = i % 2 == 0 ? 0.32f : 0.09f;
        v.push_back(Vec2(0.5f) + r * Vec2(std::cos(a), std::sin(a)));
    }
    return Cut(Polygon(p, v), Circle(p, Vec2(0.5f), 0.04f));
}

float Ladder(Vec2 p) {
    float d = Union(
        {Capsule(p, {0.37f, 0.2f}, {0.37f, 0.8f}, 0.026f), Capsule(p, {0.63f, 0.2f}, {0.63f, 0.8f}, 0.026f)});
    for (float y : {0.3f, 0.45f, 0.6f, 0.75f}) d = std::min(d, Capsule(p, {0.37f, y}, {0.63f, y}, 0.02f));
    return d;
}

float Eye(Vec2 p) {
    // The overlap of two circles makes a lens reaching 0.12 above and below the centre; abs then
    // turns its edge into an outline.
    const float almond = std::max(Circle(p, {0.5f, 0.22f}, 0.4f), Circle(p, {0.5f, 0.78f}, 0.4f));
    return Union({std::abs(almond) - 0.022f, Circle(p, Vec2(0.5f), 0.085f)});
}

float MapSheet(Vec2 p) {
    float d = Polygon(p, {{0.24f, 0.3f},
                          {0.41f, 0.25f},
                          {0.59f, 0.3f},
                          {0.76f, 0.25f},
                          {0.76f, 0.7f},
                          {0.59f, 0.75f},
                          {0.41f, 0.7f},
                          {0.24f, 0.75f}});
    d = Cut(d, Capsule(p, {0.41f, 0.27f}, {0.41f, 0.72f}, 0.01f));
    return Cut(d, Capsule(p, {0.59f, 0.31f}, {0.59f, 0.74f}, 0.01f));
}

float MapOff(Vec2 p) {
    const float slash = Capsule(p, {0.22f, 0.22f}, {0.78f, 0.78f}, 0.03f);
    // The sheet is cut with the slash widened by 0.03, leaving a clear gap on both sides before
    // the slash itself is added.
    return std::min(Cut(MapSheet(p), slash - 0.03f), slash);
}

float Jump(Vec2 p) {
    return Union(
        {Capsule(p, {0.31f, 0.5f}, {0.5f, 0.68f}, 0.042f), Capsule(p, {0.5f, 0.68f}, {0.69f, 0.5f}, 0.042f),
         Capsule(p, {0.31f, 0.32f}, {0.5f, 0.5f}, 0.042f), Capsule(p, {0.5f, 0.5f}, {0.69f, 0.32f}, 0.042f)});
}

/// The weapon-select pictures carry a circling arrow: the button cycles weapons.
float Cycle(Vec2 p) {
    // The arrowhead sits at the arc's 60 degree end, as 0.5 and 0.866 are that angle's cosine and
    // sine, and points into the gap.
    return Union({Arc(p, Vec2(0.5f), 0.35f, 60, 330, 0.016f),
                  Polygon(p, {{0.5f + 0.35f * 0.5f + 0.06f, 0.5f + 0.35f * 0.866f + 0.0f},
                              {0.5f + 0.35f * 0.5f - 0.04f, 0.5f + 0.35f * 0.866f + 0.07f},
                              {0.5f + 0.35f * 0.5f - 0.04f, 0.5f + 0.35f * 0.866f - 0.07f}})});
}

float Scaled(const Shape& s, Vec2 p, float k) {
    // Multiplying by k turns the result back into icon units. Without it, an edge at k 0.7 would
    // be only 0.7 pixels wide.
    return s((p - Vec2(0.5f)) / k + Vec2(0.5f)) * k;
}

/// Disc, rim and glyph, with edges one pixel wide.
nb::Bitmap Draw(const Shape& glyph) {
    nb::Bitmap image(kSize, kSize);
    const nb::Color disc{0.08f, 0.1f, 0.14f, 0.55f}, rim{1, 1, 1, 0.35f}, ink{1, 1, 1, 0.95f};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples at pixel centres. Row 0 has the smallest p.y, so it holds the bottom of the
            // shape.
            const Vec2 p((static_cast<float>(x) + 0.5f) / kSize, (static_cast<float>(y) + 0.5f) / kSize);
            // An edge through the pixel centre gives half coverage; half a pixel inside gives 1
            // and half a pixel outside gives 0.
            const auto cover = [](float d) { return std::clamp(0.5f - d * kSize, 0.0f, 1.0f); };
            nb::Color c = disc;
            c.a *= cover(Circle(p, Vec2(0.5f), 0.48f));
            const auto over = [&](nb::Color top, float a) {
                // Blends top over c with plain, not premultiplied, alpha, hence the division by
                // outA. Full ink over the bare disc gives 0.95 + 0.55 * 0.05 = 0.9775.
                const float outA = a * top.a + c.a * (1 - a * top.a);
                // Where both layers are fully transparent there is nothing to blend, and dividing
                // by outA would fail.
                if (outA <= 0) return;
                const nb::Vec3 rgb = (nb::Vec3(top) * a * top.a + nb::Vec3(c) * c.a * (1 - a * top.a)) / outA;
                c = {rgb, outA};
            };
            // The rim spans radii 0.457 to 0.473, just inside the disc's 0.48. It goes on before
            // the glyph, so ink covers it where they meet.
            over(rim, cover(std::abs(Circle(p, Vec2(0.5f), 0.465f)) - 0.008f));
            over(ink, cover(glyph(p)));
            image.SetPixel(x, y, c);
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = NB_SOURCE_ASSETS;
    // Stopping one short of the end keeps argv[i + 1] valid, so a final --out without a value is
    // ignored. If the option is repeated, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out") out = argv[i + 1];
    const auto dir = out / "ui" / "icons";
    std::filesystem::create_directories(dir);

    const auto weapon = [](Shape s, float k) {
        // s and k are captured by value because the returned shape outlives this call. Only the
        // glyph shrinks; the circling arrow keeps its full size around it.
        return Shape([s, k](Vec2 p) { return std::min(Scaled(s, p, k), Cycle(p)); });
    };
    const std::vector<std::pair<std::string, Shape>> icons = {
        {"punch", Fist},
        {"kick", Kick},
        {"slash", Slash},
        {"slash2", DoubleSlash},
        {"shoot", Shoot},
        {"weapon_none", weapon(Fist, 0.7f)},
        {"weapon_sword", weapon(Sword, 0.75f)},
        {"weapon_bow", weapon(Bow, 0.75f)},
        {"star", Star},
        {"climb", Ladder},
        {"eye", Eye},
        {"map_on", MapSheet},
        {"map_off", MapOff},
        {"jump", Jump},
    };
    int failed = 0;
    for (const auto& [name, shape] : icons) {
        // A failed save is counted and the remaining icons are still written; the exit code then
        // reports the failure.
        if (!nb::SavePng(Draw(shape), dir / (name + ".png"))) ++failed;
    }
    std::printf("%zu icons in %s\n", icons.size() - static_cast<std::size_t>(failed), dir.string().c_str());
    return failed == 0 ? 0 : 1;
}
