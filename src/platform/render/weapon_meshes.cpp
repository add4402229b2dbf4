#include "platform/render/weapon_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace nb {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using Ring = std::vector<Vec3>;

// Vertex colours: alpha 1 takes the material's tint (blades, lacquer, wood), alpha 0 keeps its
// own colour (fittings, wraps, feathers).
constexpr Color kSteel{0.66f, 0.68f, 0.72f, 1};
constexpr Color kEdge{0.93f, 0.94f, 0.96f, 1};
constexpr Color kBrass{0.72f, 0.55f, 0.22f, 0};
constexpr Color kGuardIron{0.32f, 0.25f, 0.13f, 0};
constexpr Color kCord{0.08f, 0.08f, 0.11f, 0};
constexpr Color kRayskin{0.74f, 0.71f, 0.63f, 0};
constexpr Color kDarkMetal{0.14f, 0.13f, 0.12f, 0};
constexpr Color kHorn{0.05f, 0.045f, 0.045f, 0};
constexpr Color kTinted{1, 1, 1, 1};
constexpr Color kGripLeather{0.5f, 0.1f, 0.08f, 0};
constexpr Color kNockHorn{0.82f, 0.77f, 0.62f, 0};
constexpr Color kString{0.86f, 0.83f, 0.74f, 0};
constexpr Color kShaftWood{0.74f, 0.6f, 0.4f, 1};
constexpr Color kArrowHead{0.58f, 0.6f, 0.64f, 0};
constexpr Color kFeather{0.92f, 0.9f, 0.85f, 0};
constexpr Color kCockFeather{0.68f, 0.12f, 0.1f, 0};
constexpr Color kInside{0.03f, 0.025f, 0.02f, 0};

Vec3 Centre(const Ring& r) {
    Vec3 c(0);
    for (const Vec3& p : r) c += p;
    return c / static_cast<float>(r.size());
}

/// `sides` points on an ellipse around `c` spanned by `u` and `v`.
Ring Ellipse(Vec3 c, Vec3 u, Vec3 v, float a, float b, int sides, float phase = 0) {
    Ring r;
    for (int i = 0; i < sides; ++i) {
        const float t = phase + 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        r.push_back(c + u * (a * std::cos(t)) + v * (b * std::sin(t)));
    }
    return r;
}

struct Builder {
    MeshData m;

    void Vertex(Vec3 p, Vec3 n, Color c) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.emplace_back(0, 0);
        m.colors.push_back(c);
    }

    /// A flat triangle facing away from `inside` (the winding is fixed up afterwards).
    void Tri(Vec3 a, Vec3 b, Vec3 c, Color ca, Color cb, Color cc, Vec3 inside) {
        Vec3 n = SafeNormalize(glm::cross(b - a, c - a));
        if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) n = -n;
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        Vertex(a, n, ca);
        Vertex(b, n, cb);
        Vertex(c, n, cc);
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    }

    /// Faceted band between consecutive closed rings; colours per ring point.
    void FlatLoft(const std::vector<Ring>& rings, const std::vector<std::vector<Color>>& colors) {
        for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
            const Vec3 inside = (Centre(rings[r]) + Centre(rings[r + 1])) * 0.5f;
            const std::size_t n = rings[r].size();
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t j = (i + 1) % n;
                Tri(rings[r][i], rings[r][j], rings[r + 1][j], colors[r][i], colors[r][j], colors[r + 1][j],
                    inside);
                Tri(rings[r][i], rings[r + 1][j], rings[r + 1][i], colors[r][i], colors[r + 1][j],
                    colors[r + 1][i], inside);
            }
        }
    }

    /// Smooth band between consecutive closed rings (normals point out from each ring's
    /// centre); one colour per ring.
    void SmoothLoft(const std::vector<Ring>& rings, const std::vector<Color>& colors) {
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        const auto n = static_cast<std::uint32_t>(rings[0].size());
        for (std::size_t r = 0; r < rings.size(); ++r) {
            const Vec3 c = Centre(rings[r]);
            for (const Vec3& p : rings[r]) Vertex(p, SafeNormalize(p - c), colors[r]);
        }
        for (std::uint32_t r = 0; r + 1 < rings.size(); ++r)
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint32_t j = (i + 1) % n;
                const std::uint32_t a = base + r * n + i, b = base + r * n + j, c = b + n, d = a + n;
                m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
            }
    }

    /// A flat fan closing a ring, facing away from `inside`.
    void Cap(const Ring& r, Color c, Vec3 inside) {
        const Vec3 mid = Centre(r);
        for (std::size_t i = 0; i < r.size(); ++i) Tri(mid, r[i], r[(i + 1) % r.size()], c, c, c, inside);
    }

    /// A thin flat piece seen from both sides (vanes, strings seen edge-on).
    void TwoSided(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) {
        const Vec3 n = SafeNormalize(glm::cross(b - a, c - a));
        const Vec3 mid = (a + b + c + d) * 0.25f;
        for (const Vec3 side : {n, -n}) {
            Tri(a, b, c, col, col, col, mid - side);
            Tri(a, c, d, col, col, col, mid - side);
        }
    }
};

// The blade's shape, shared by the katana and its scabbard: f runs 0 (collar) .. 1 (where the
// point begins).
constexpr float kBladeStart = 0.075f, kBladeLength = 0.66f, kTipZ = 0.8f;
float BladeCurve(float f) {
    return 0.028f * f * f;
}
float BladeWidth(float f) {
    return 0.031f - 0.007f * f;
}

MeshData Katana() {
    Builder b;
    // Blade: a five-sided section (edge, two ridge lines, a flat spine) along a gentle curve.
    std::vector<Ring> rings;
    std::vector<std::vector<Color>> colors;
    const int steps = 6;
    for (int s = 0; s <= steps; ++s) {
        const float f = static_cast<float>(s) / static_cast<float>(steps);
        const float w = BladeWidth(f), t = 0.0075f - 0.0025f * f, x = BladeCurve(f);
        const float z = kBladeStart + f * kBladeLength;
        rings.push_back({{x - w * 0.5f, 0, z},
                         {x + w * 0.2f, t * 0.5f, z},
                         {x + w * 0.5f, t * 0.3f, z},
                         {x + w * 0.5f, -t * 0.3f, z},
                         {x + w * 0.2f, -t * 0.5f, z}});
        colors.push_back({kEdge, kSteel, kSteel, kSteel, kSteel});
    }
    b.FlatLoft(rings, colors);
    // The point: every side of the last section meets at a tip near the spine.
    const Ring& last = rings.back();
    const Vec3 tip(BladeCurve(1) + BladeWidth(1) * 0.3f, 0, kTipZ);
    const Vec3 inside = Centre(last);
    for (std::size_t i = 0; i < last.size(); ++i) {
        const std::size_t j = (i + 1) % last.size();
        b.Tri(last[i], last[j], tip, colors.back()[i], colors.back()[j], kEdge, inside);
    }
    // Collar round the blade's root.
    {
        const Ring inner = Ellipse({0.0f, 0, 0.066f}, {1, 0, 0}, {0, 1, 0}, 0.019f, 0.0075f, 4, kPi / 4);
        const Ring outer = Ellipse({0.0f, 0, 0.095f}, {1, 0, 0}, {0, 1, 0}, 0.018f, 0.0065f, 4, kPi / 4);
        b.FlatLoft({inner, outer}, {{kBrass, kBrass, kBrass, kBrass}, {kBrass, kBrass, kBrass, kBrass}});
        b.Cap(outer, kBrass, Centre(inner));
    }
    // Guard: a flat rounded-square plate.
    {
        const Ring back = Ellipse({0, 0, 0.058f}, {1, 0, 0}, {0, 1, 0}, 0.038f, 0.034f, 8, kPi / 8);
        const Ring front = Ellipse({0, 0, 0.067f}, {1, 0, 0}, {0, 1, 0}, 0.038f, 0.034f, 8, kPi / 8);
        const std::vector<Color> c(8, kGuardIron);
        b.FlatLoft({back, front}, {c, c});
        b.Cap(back, kGuardIron, Centre(front));
        b.Cap(front, kGuardIron, Centre(back));
    }
    // Grip: an oval wrapped in dark cord, the pale skin showing between the crossings, a metal
    // cap at the end.
    {
        std::vector<Ring> grip;
        std::vector<Color> gc;
        grip.push_back(Ellipse({0, 0, -0.205f}, {1, 0, 0}, {0, 1, 0}, 0.012f, 0.009f, 6));
        gc.push_back(kDarkMetal);
        grip.push_back(Ellipse({0, 0, -0.19f}, {1, 0, 0}, {0, 1, 0}, 0.0165f, 0.0125f, 6));
        gc.push_back(kDarkMetal);
        const int bands = 7;
        for (int i = 0; i <= bands; ++i) {
            const float z = -0.18f + 0.235f * static_cast<float>(i) / static_cast<float>(bands);
            const bool cord = i % 2 == 0;
            const float k = cord ? 1.0f : 0.9f;
            grip.push_back(Ellipse({0, 0, z}, {1, 0, 0}, {0, 1, 0}, 0.0165f * k, 0.0125f * k, 6));
            gc.push_back(i == bands ? kDarkMetal : (cord ? kCord : kRayskin));
        }
        b.SmoothLoft(grip, gc);
        b.Cap(grip.front(), kDarkMetal, Centre(grip[1]));
    }
    return b.m;
}

MeshData Scabbard() {
    Builder b;
    // Follows the blade sheathed in it (the katana's origin at z = -0.07).
    const auto curveAt = [](float z) {
        const float f = std::max(0.0f, (z + 0.07f - kBladeStart) / kBladeLength);
        return BladeCurve(std::min(f, 1.15f));
    };
    std::vector<Ring> rings;
    std::vector<Color> colors;
    const float zs[] = {0.0f, 0.022f, 0.03f, 0.25f, 0.5f, 0.71f, 0.72f, 0.76f};
    for (float z : zs) {
        const float f = z / 0.76f;
        const float a = 0.021f - 0.004f * f, bb = 0.013f - 0.002f * f;
        rings.push_back(Ellipse({curveAt(z), 0, z}, {1, 0, 0}, {0, 1, 0}, a, bb, 8));
        colors.push_back(z < 0.025f ? kHorn : (z > 0.715f ? kDarkMetal : kTinted));
    }
    b.SmoothLoft(rings, colors);
    b.Cap(rings.front(), kInside, Centre(rings[1]));
    b.Cap(rings.back(), kDarkMetal, Centre(rings[rings.size() - 2]));
    return b.m;
}

MeshData Bow() {
    Builder b;
    // The braced stave bows back towards the string; the tips flick forward again.
    const auto bend = [](float y) {
        const float u = std::fabs(y) / 0.62f;
        float z = -0.13f * std::pow(u, 1.6f);
        if (u > 0.88f) z += 0.05f * ((u - 0.88f) / 0.12f) * ((u - 0.88f) / 0.12f);
        return z;
    };
    std::vector<Ring> rings;
    std::vector<Color> colors;
    const float ys[] = {-0.62f, -0.56f, -0.42f, -0.26f, -0.07f, 0.07f, 0.26f, 0.42f, 0.56f, 0.62f};
    for (float y : ys) {
        const float u = std::fabs(y) / 0.62f;
        const float wide = 0.014f - 0.007f * u, deep = 0.018f - 0.01f * u;
        rings.push_back(Ellipse({0, y, bend(y)}, {1, 0, 0}, {0, 0, 1}, wide, deep, 6));
        colors.push_back(std::fabs(y) < 0.08f ? kGripLeather : (u > 0.95f ? kNockHorn : kTinted));
    }
    b.SmoothLoft(rings, colors);
    b.Cap(rings.front(), kNockHorn, Centre(rings[1]));
    b.Cap(rings.back(), kNockHorn, Centre(rings[rings.size() - 2]));
    // The string, a thin three-sided cord between the tips.
    const float sz = bend(0.6f) - 0.012f;
    const Ring lo = Ellipse({0, -0.6f, sz}, {1, 0, 0}, {0, 0, 1}, 0.003f, 0.003f, 3);
    const Ring hi = Ellipse({0, 0.6f, sz}, {1, 0, 0}, {0, 0, 1}, 0.003f, 0.003f, 3);
    const std::vector<Color> sc(3, kString);
    b.FlatLoft({lo, hi}, {sc, sc});
    return b.m;
}

/// An arrow along `dir` from `nock` (its back), `length` long; `fletched` from the back.
void AddArrow(Builder& b, Vec3 nock, Vec3 dir, float length, float radius, bool head) {
    dir = SafeNormalize(dir);
    const Vec3 u = SafeNormalize(glm::cross(dir, std::fabs(dir.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
    const Vec3 v = glm::cross(dir, u);
    const float shaftEnd = head ? length - 0.07f : length;
    const Ring back = Ellipse(nock, u, v, radius, radius, 4, kPi / 4);
    const Ring front = Ellipse(nock + dir * shaftEnd, u, v, radius, radius, 4, kPi / 4);
    const std::vector<Color> wood(4, kShaftWood);
    b.FlatLoft({back, front}, {wood, wood});
    b.Cap(back, kShaftWood, Centre(front));
    if (head) {
        // A flat broad head: a diamond with a low ridge on each face.
        const Vec3 base = nock + dir * shaftEnd;
        const Vec3 tip = nock + dir * length, neck = base + dir * 0.012f, mid = base + dir * 0.028f;
        const Vec3 l = mid - u * 0.016f, r = mid + u * 0.016f, t = mid + v * 0.005f, d = mid - v * 0.005f;
        for (const Vec3& face : {t, d}) {
            b.Tri(tip, l, face, kArrowHead, kArrowHead, kArrowHead, mid);
            b.Tri(tip, face, r, kArrowHead, kArrowHead, kArrowHead, mid);
            b.Tri(neck, face, l, kArrowHead, kArrowHead, kArrowHead, mid);
            b.Tri(neck, r, face, kArrowHead, kArrowHead, kArrowHead, mid);
        }
    }
    // Three vanes, one of them the red cock feather.
    for (int i = 0; i < 3; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 3.0f;
        const Vec3 out = u * std::cos(a) + v * std::sin(a);
        const Vec3 p0 = nock + dir * 0.02f + out * radius, p1 = nock + dir * 0.13f + out * radius;
        b.TwoSided(p0, p1, p1 + out * 0.004f, p0 + out * 0.02f, i == 0 ? kCockFeather : kFeather);
    }
}

MeshData Quiver() {
    Builder b;
    std::vector<Ring> rings;
    std::vector<Color> colors;
    const std::pair<float, float> profile[] = {{-0.3f, 0.04f}, {-0.285f, 0.045f}, {-0.26f, 0.046f},
                                               {0.25f, 0.05f}, {0.27f, 0.053f},   {0.3f, 0.053f}};
    for (const auto& [y, r] : profile) {
        rings.push_back(Ellipse({0, y, 0}, {1, 0, 0}, {0, 0, 1}, r, r * 0.85f, 8));
        colors.push_back(y < -0.27f || y > 0.26f ? kDarkMetal : kTinted);
    }
    b.SmoothLoft(rings, colors);
    b.Cap(rings.front(), kDarkMetal, Centre(rings[1]));
    // The dark opening, just below the rim.
    b.Cap(Ellipse({0, 0.29f, 0}, {1, 0, 0}, {0, 0, 1}, 0.052f, 0.044f, 8), kInside, Vec3(0, 0, 0));
    // Arrows standing nock-up, fanned a little.
    const Vec3 at[] = {{0.02f, 0, 0.015f}, {-0.02f, 0, 0.012f}, {0.012f, 0, -0.018f}, {-0.014f, 0, -0.014f}};
    for (const Vec3& p : at) {
        const Vec3 dir = SafeNormalize(Vec3(0, 1, 0) + p * 2.0f);
        const Vec3 top = Vec3(p.x, 0.45f, p.z) + Vec3(dir.x, 0, dir.z) * 0.1f;
        AddArrow(b, top, -dir, 0.36f, 0.0045f, false);
    }
    return b.m;
}

MeshData Arrow() {
    Builder b;
    AddArrow(b, {0, 0, -0.4f}, {0, 0, 1}, 0.8f, 0.0055f, true);
    return b.m;
}

MeshData Star() {
    Builder b;
    // Outline: four points and the notches between them; a dark hub ring round the centre.
    // Faces rise from the sharpened outline to the hub, so each point shows a ridge.
    constexpr float kPoint = 0.15f, kNotch = 0.035f, kHub = 0.017f, kEdgeHalf = 0.0012f, kHubHalf = 0.006f;
    Ring outline, hub;
    for (int i = 0; i < 8; ++i) {
        const float a = kPi / 4 * static_cast<float>(i);
        const float r = i % 2 == 0 ? kPoint : kNotch;
        outline.emplace_back(r * std::cos(a), 0, r * std::sin(a));
        hub.emplace_back(kHub * std::cos(a), 0, kHub * std::sin(a));
    }
    const Vec3 up(0, 1, 0);
    for (float side : {1.0f, -1.0f}) {
        const Vec3 inside = -up * side;
        const Vec3 centre = up * (side * kHubHalf * 0.6f);
        for (int i = 0; i < 8; ++i) {
            const auto k = static_cast<std::size_t>(i), n = static_cast<std::size_t>((i + 1) % 8);
            const Vec3 o0 = outline[k] + up * (side * kEdgeHalf), o1 = outline[n] + up * (side * kEdgeHalf);
            const Vec3 h0 = hub[k] + up * (side * kHubHalf), h1 = hub[n] + up * (side * kHubHalf);
            const Color e0 = i % 2 == 0 ? kEdge : kSteel, e1 = i % 2 == 0 ? kSteel : kEdge;
            b.Tri(h0, o0, o1, kSteel, e0, e1, inside);
            b.Tri(h0, o1, h1, kSteel, e1, kSteel, inside);
            b.Tri(centre, h0, h1, kDarkMetal, kDarkMetal, kDarkMetal, inside);
        }
    }
    // The thin edge band all round.
    for (int i = 0; i < 8; ++i) {
        const auto k = static_cast<std::size_t>(i), n = static_cast<std::size_t>((i + 1) % 8);
        const Vec3 a = outline[k] + up * kEdgeHalf, bb = outline[n] + up * kEdgeHalf;
        const Vec3 c = outline[n] - up * kEdgeHalf, d = outline[k] - up * kEdgeHalf;
        b.Tri(a, bb, c, kEdge, kEdge, kEdge, Vec3(0));
        b.Tri(a, c, d, kEdge, kEdge, kEdge, Vec3(0));
    }
    return b.m;
}

}  // namespace

MeshData MakeWeaponMesh(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Katana:
            return Katana();
        case PrimitiveType::Scabbard:
            return Scabbard();
        case PrimitiveType::Bow:
            return Bow();
        case PrimitiveType::Quiver:
            return Quiver();
        case PrimitiveType::Arrow:
            return Arrow();
        case PrimitiveType::Star:
            return Star();
        default:
            return {};
    }
}

}  // namespace nb
