/*
 * Builds triangle meshes in memory, from code for the primitive shapes and from JSON for mesh
 * files. The shape builders fill parallel arrays of positions, normals and UVs and pay little heed
 * to triangle order; MakePrimitive then turns the triangles to agree with the normals and computes
 * the bounds. MeshFromJson checks listed geometry, then appends primitives from "parts", each
 * moved by its own transform. Vertex arrays must stay equal in length and indices in range,
 * because the normal and winding passes index them unchecked.
 */
#include "platform/render/mesh_data.h"

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/render/weapon_meshes.h"

namespace nb {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

std::uint32_t U(std::size_t i) {
    return static_cast<std::uint32_t>(i);
}

// Pushes to all three arrays at once, which keeps them parallel. Colours are left out: an empty
// colour list stands for a mesh without vertex colours.
void AddVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
}

// Corners go round the outline, and the quad is split along a-c. Whether they run clockwise does
// not matter here, as MakePrimitive calls OrientTriangles afterwards.
void AddQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A cube of side 1 about the origin. Each face has its own four vertices, 24 in all, because
// shared corners could hold only one normal and the edges would shade round.
MeshData Box() {
    MeshData m;
    const std::array<Vec3, 6> normals = {Vec3(1, 0, 0),  Vec3(-1, 0, 0), Vec3(0, 1, 0),
                                         Vec3(0, -1, 0), Vec3(0, 0, 1),  Vec3(0, 0, -1)};
    for (const Vec3& n : normals) {
        // Two axes spanning the face.
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::normalize(glm::cross(Vec3(0, 1, 0), n));
        // For n = (1, 0, 0), u is (0, 0, -1) and v is (0, 1, 0), so textures stand upright on the
        // side faces. The top and bottom take the X axis for u because the cross product of up
        // with n is zero there.
        const Vec3 v = glm::cross(n, u);
        const auto base = U(m.positions.size());
        const Vec3 c = n * 0.5f;
        AddVertex(m, c - u * 0.5f - v * 0.5f, n, {0, 0});
        AddVertex(m, c + u * 0.5f - v * 0.5f, n, {1, 0});
        AddVertex(m, c + u * 0.5f + v * 0.5f, n, {1, 1});
        AddVertex(m, c - u * 0.5f + v * 0.5f, n, {0, 1});
        AddQuad(m, base, base + 1, base + 2, base + 3);
    }
    return m;
}

/// Latitude-longitude body: rings from the top pole down; each ring gives (y offset, radius
/// factor of the unit-sphere ring) so spheres and capsules share one builder.
MeshData Lathe(int segments, const std::vector<std::pair<float, float>>& rings, float radius) {
    // rings: (polar angle theta 0..pi, y offset added to the sphere point)
    MeshData m;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const float theta = rings[r].first;
        const float yOff = rings[r].second;
        // Runs to `segments` inclusive: the last column repeats the first one's positions with u =
        // 1 instead of 0, so the texture does not run backwards across the closing strip.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            // The y offset moves the point but not its normal, which stays that of the sphere.
            AddVertex(m, n * radius + Vec3(0, yOff, 0), n,
                      {static_cast<float>(s) / static_cast<float>(segments),
                       1.0f - static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
        }
    }
    const auto row = U(static_cast<std::size_t>(segments) + 1);
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            // With 24 segments a row holds 25 vertices, so ring 1, column 2 is vertex 27. Its quad
            // is 27, 28, 53, 52, the last two lying on the ring below.
            const auto a = U(r) * row + U(static_cast<std::size_t>(s));
            AddQuad(m, a, a + 1, a + 1 + row, a + row);
        }
    return m;
}

// Radius 0.5, from 17 rings: both poles are included as full rings of coinciding points, each with
// its own u.
MeshData Sphere() {
    std::vector<std::pair<float, float>> rings;
    const int n = 16;
    for (int i = 0; i <= n; ++i) rings.emplace_back(kPi * static_cast<float>(i) / n, 0.0f);
    return Lathe(24, rings, 0.5f);
}

// Two half spheres of radius 0.5 pushed apart by 0.5 up and down, 2 tall in all. The equator
// appears twice, at y = 0.5 and y = -0.5, and the strip between these two rings is the straight
// side.
MeshData Capsule() {
    std::vector<std::pair<float, float>> rings;
    const int half = 8;
    for (int i = 0; i <= half; ++i) rings.emplace_back(0.5f * kPi * static_cast<float>(i) / half, 0.5f);
    for (int i = 0; i <= half; ++i)
        rings.emplace_back(0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / half, -0.5f);
    return Lathe(24, rings, 0.5f);
}

// Appends to a mesh that may already hold vertices, hence the offset `centre`. The fan has the
// same index order for either normal, so a bottom cap depends on OrientTriangles to face down.
void Disc(MeshData& m, float y, float radius, Vec3 normal, int segments) {
    const auto centre = U(m.positions.size());
    AddVertex(m, {0, y, 0}, normal, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        AddVertex(m, {std::cos(phi) * radius, y, std::sin(phi) * radius}, normal,
                  {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    for (int s = 0; s < segments; ++s)
        m.indices.insert(m.indices.end(),
                         {centre, centre + 1 + U(std::size_t(s)), centre + 2 + U(std::size_t(s))});
}

// Radius 0.5 and 2 tall, from y = -1 to 1. The caps bring their own rim vertices, so the normal
// can jump from sideways to vertical at the edge.
MeshData Cylinder() {
    MeshData m;
    const int seg = 24;
    for (int s = 0; s <= seg; ++s) {
        const float phi = 2 * kPi * static_cast<float>(s) / seg;
        const Vec3 n(std::cos(phi), 0, std::sin(phi));
        const float u = static_cast<float>(s) / seg;
        AddVertex(m, n * 0.5f + Vec3(0, 1, 0), n, {u, 1});
        AddVertex(m, n * 0.5f + Vec3(0, -1, 0), n, {u, 0});
    }
    for (int s = 0; s < seg; ++s) {
        // Vertices come in pairs, top at even and bottom at odd indices, so segment s starts at 2s
        // and its neighbour at 2s + 2.
        const auto a = U(std::size_t(s) * 2);
        AddQuad(m, a, a + 2, a + 3, a + 1);
    }
    Disc(m, 1, 0.5f, {0, 1, 0}, seg);
    Disc(m, -1, 0.5f, {0, -1, 0}, seg);
    return m;
}

MeshData Cone() {
    MeshData m;
    const int seg = 24;
    // The side runs from (0.5, -0.5) to (0, 0.5), direction (-0.5, 1). A normal of (1, 0.5) gives
    // -0.5 + 0.5 = 0 against it, so this ratio is the normal's upward part.
    const float slope = 0.5f;  // radius over height
    for (int s = 0; s < seg; ++s) {
        const float p0 = 2 * kPi * static_cast<float>(s) / seg;
        const float p1 = 2 * kPi * static_cast<float>(s + 1) / seg;
        const float pm = 0.5f * (p0 + p1);
        const auto normalAt = [&](float phi) {
            return glm::normalize(Vec3(std::cos(phi), slope, std::sin(phi)));
        };
        const auto base = U(m.positions.size());
        AddVertex(m, {std::cos(p0) * 0.5f, -0.5f, std::sin(p0) * 0.5f}, normalAt(p0),
                  {static_cast<float>(s) / seg, 0});
        AddVertex(m, {std::cos(p1) * 0.5f, -0.5f, std::sin(p1) * 0.5f}, normalAt(p1),
                  {static_cast<float>(s + 1) / seg, 0});
        // Each segment has a tip vertex of its own with the normal of its middle angle; a single
        // shared tip could not suit all sides.
        AddVertex(m, {0, 0.5f, 0}, normalAt(pm), {(static_cast<float>(s) + 0.5f) / seg, 1});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    }
    Disc(m, -0.5f, 0.5f, {0, -1, 0}, seg);
    return m;
}

// A single 10 by 10 quad facing up, with its UVs running once across the whole.
MeshData Plane() {
    MeshData m;
    AddVertex(m, {-5, 0, -5}, {0, 1, 0}, {0, 0});
    AddVertex(m, {5, 0, -5}, {0, 1, 0}, {1, 0});
    AddVertex(m, {5, 0, 5}, {0, 1, 0}, {1, 1});
    AddVertex(m, {-5, 0, 5}, {0, 1, 0}, {0, 1});
    AddQuad(m, 0, 1, 2, 3);
    return m;
}

// Faces -z, so an unrotated camera in front of it, looking along +z, sees the picture with u to
// the right and v up.
MeshData Quad() {
    MeshData m;
    AddVertex(m, {-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0});
    AddVertex(m, {0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0});
    AddVertex(m, {0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1});
    AddVertex(m, {-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1});
    AddQuad(m, 0, 1, 2, 3);
    return m;
}

// Read in both directions, by PrimitiveFromName and PrimitiveName. The size is
// kPrimitiveTypeCount, so a row too many does not compile, while a missing row leaves an entry
// with an empty name.
constexpr std::array<std::pair<std::string_view, PrimitiveType>, kPrimitiveTypeCount> kNames = {{
    {"none", PrimitiveType::None},
    {"box", PrimitiveType::Box},
    {"sphere", PrimitiveType::Sphere},
    {"capsule", PrimitiveType::Capsule},
    {"cylinder", PrimitiveType::Cylinder},
    {"plane", PrimitiveType::Plane},
    {"cone", PrimitiveType::Cone},
    {"quad", PrimitiveType::Quad},
    {"katana", PrimitiveType::Katana},
    {"scabbard", PrimitiveType::Scabbard},
    {"bow", PrimitiveType::Bow},
    {"quiver", PrimitiveType::Quiver},
    {"arrow", PrimitiveType::Arrow},
    {"star", PrimitiveType::Star},
}};

// A number that narrows to a finite float: 1e39 would load as infinity and poison every
// bound, normal and physics shape built from the mesh.
bool IsFloat(const nlohmann::json& v) {
    // The type test comes first because get<double>() throws on a non-number. The range is
    // compared as double, before anything is narrowed.
    return v.is_number() &&
           std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Accepts [[x, y, z], ...] or a flat [x, y, z, x, y, z, ...]; the first element decides which, and
// mixing them fails. An empty list is valid. Points are appended as they are read, so after a
// failure `out` may hold some of them.
bool ReadVec3List(const nlohmann::json& j, std::vector<Vec3>& out) {
    if (!j.is_array()) return false;
    if (!j.empty() && j[0].is_array()) {
        for (const auto& v : j) {
            if (!v.is_array() || v.size() != 3 || !IsFloat(v[0]) || !IsFloat(v[1]) || !IsFloat(v[2]))
                return false;
            out.emplace_back(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        }
        return true;
    }
    if (j.size() % 3 != 0) return false;
    for (std::size_t i = 0; i < j.size(); i += 3) {
        if (!IsFloat(j[i]) || !IsFloat(j[i + 1]) || !IsFloat(j[i + 2])) return false;
        out.emplace_back(j[i].get<float>(), j[i + 1].get<float>(), j[i + 2].get<float>());
    }
    return true;
}

bool ReadVec3(const nlohmann::json& j, const char* key, Vec3& out) {
    auto it = j.find(key);
    // A missing key is no error and leaves the caller's default in `out`.
    if (it == j.end()) return true;
    std::vector<Vec3> v;
    // Wrapped in a one-element list so the nested form above does the checking; a bare number
    // becomes [5], which is not a multiple of three and fails.
    if (!ReadVec3List(nlohmann::json::array({*it}), v) || v.size() != 1) return false;
    out = v[0];
    return true;
}

}  // namespace

void MeshData::Append(const MeshData& other, const Mat4& m) {
    // Taken before any vertex is added, since the other mesh's index 0 will land here.
    const auto base = U(positions.size());
    if (!colors.empty() || !other.colors.empty()) {
        // Once either mesh has colours, each vertex needs one. Appending 4 coloured vertices to 8
        // plain ones gives 8 whites followed by the 4. This must run before `positions` grows, or
        // the padding would cover the new vertices as well.
        colors.resize(positions.size(), Color(1, 1, 1, 1));
        for (std::size_t i = 0; i < other.positions.size(); ++i)
            colors.push_back(i < other.colors.size() ? other.colors[i] : Color(1, 1, 1, 1));
    }
    // Normals need the inverse transpose to stay perpendicular under uneven scale. Scaling x by 2
    // turns a slope along (1, -1) into (2, -1), and its normal (1, 1) into (0.5, 1): the dot
    // product is still 0.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(Vec3(m * Vec4(other.positions[i], 1)));
        // Missing normals become straight up and missing UVs zero, so the arrays stay equal in
        // length.
        normals.push_back(i < other.normals.size() ? SafeNormalize(nm * other.normals[i]) : Vec3(0, 1, 0));
        uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0));
    }
    // A mirroring transform flips the winding; undo that so faces stay outward.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + other.indices[mirrored ? i + 1 : i + 2]);
    }
    ComputeBounds();
}

// Replaces existing normals. Vertices shared between triangles come out smooth, and the direction
// follows the winding, so triangles must already be ordered consistently.
void MeshData::ComputeNormals() {
    normals.assign(positions.size(), Vec3(0));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = positions[indices[i]];
        const Vec3& b = positions[indices[i + 1]];
        const Vec3& c = positions[indices[i + 2]];
        // Left at its full length, twice the triangle's area, so large triangles weigh more in a
        // shared vertex's normal.
        const Vec3 n = glm::cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) normals[indices[i + static_cast<std::size_t>(k)]] += n;
    }
    for (Vec3& n : normals) n = SafeNormalize(n);
}

// Trusts the normals and changes the triangles: afterwards the cross product of a triangle's edges
// points to the side its normals do. Needs one normal per vertex; triangles without area give a
// dot product of 0 and stay as they are.
void MeshData::OrientTriangles() {
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = positions[indices[i]];
        const Vec3& b = positions[indices[i + 1]];
        const Vec3& c = positions[indices[i + 2]];
        const Vec3 face = glm::cross(b - a, c - a);
        const Vec3 avg = normals[indices[i]] + normals[indices[i + 1]] + normals[indices[i + 2]];
        if (glm::dot(face, avg) < 0) std::swap(indices[i + 1], indices[i + 2]);
    }
}

// A sphere about the middle of the bounding box, which encloses the points but need not be the
// smallest such sphere. The 10 by 10 plane gets centre 0 and radius about 7.07. Call it again
// after moving or adding vertices.
void MeshData::ComputeBounds() {
    if (positions.empty()) {
        boundsCenter = Vec3(0);
        boundsRadius = 0;
        return;
    }
    Vec3 lo = positions[0], hi = positions[0];
    for (const Vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    boundsCenter = 0.5f * (lo + hi);
    boundsRadius = 0;
    for (const Vec3& p : positions) boundsRadius = std::max(boundsRadius, glm::length(p - boundsCenter));
}

// A closed body 1 tall, widest near the top when `taper` is below 1: `taper` is the bottom width
// as a fraction of the top width, before the ends are rounded off. `square` flattens the sides.
MeshData MakeRoundedBody(float taper, bool square) {
    constexpr int kRings = 12, kSegments = 14;
    const float pi = glm::pi<float>();
    MeshData m;
    // Poles and rings from the bottom up; rings bunch up towards the domed ends.
    m.positions.push_back({0, -0.5f, 0});
    for (int i = 1; i < kRings; ++i) {
        // Cosine spacing: ring 1 sits at t = 0.017 and ring 6 at 0.5, where even steps would put
        // ring 1 at 0.083. The poles are single points and are added outside this loop.
        const float t = 0.5f - 0.5f * std::cos(pi * static_cast<float>(i) / kRings);
        // Distance from the middle: 0 halfway up, 1 at either end.
        const float e = std::fabs(2 * t - 1);
        // Torsos end flatter so stacked pieces (hips, belly, chest) meet without a waist pinch.
        const float k = square ? 6.0f : 3.0f;
        // Full width at e = 0, closing to nothing at e = 1. At e = 0.9 the exponent 3 leaves about
        // 0.65 of the width and 6 about 0.88. The max keeps rounding from passing a negative
        // number to pow, which would give NaN.
        const float dome = std::pow(std::max(0.0f, 1 - std::pow(e, k)), 1.0f / k);
        // With a taper of 0.5, the middle ring gets 0.5 * 0.75 = 0.375.
        const float r = 0.5f * (taper + (1 - taper) * t) * dome;
        for (int j = 0; j < kSegments; ++j) {
            const float a = 2 * pi * static_cast<float>(j) / kSegments;
            float x = std::cos(a), z = std::sin(a);
            if (square) {
                // Superellipse: sides flatter, corners still round.
                x = std::copysign(std::pow(std::fabs(x), 0.6f), x);
                // The power is taken of the absolute value and the sign put back, since pow of a
                // negative base with a fractional exponent is NaN.
                z = std::copysign(std::pow(std::fabs(z), 0.6f), z);
            }
            m.positions.push_back({x * r, t - 0.5f, z * r});
        }
    }
    m.positions.push_back({0, 0.5f, 0});
    // Vertex 0 is the bottom pole, so ring 1 starts at 1 and ring 2 at 15. The modulo closes the
    // ring: j = 14 is j = 0 again, with no doubled seam column as in Lathe.
    const auto ring = [](int i, int j) {
        return static_cast<std::uint32_t>(1 + (i - 1) * kSegments + (j % kSegments));
    };
    const auto top = static_cast<std::uint32_t>(m.positions.size() - 1);
    // Each step adds one triangle at either pole and a strip of quads between them. All share one
    // winding sense, which the single probe below depends on.
    for (int j = 0; j < kSegments; ++j) {
        m.indices.insert(m.indices.end(), {0u, ring(1, j + 1), ring(1, j)});
        m.indices.insert(m.indices.end(), {top, ring(kRings - 1, j), ring(kRings - 1, j + 1)});
        for (int i = 1; i + 1 < kRings; ++i)
            m.indices.insert(m.indices.end(), {ring(i, j), ring(i, j + 1), ring(i + 1, j + 1), ring(i, j),
                                               ring(i + 1, j + 1), ring(i + 1, j)});
    }
    m.ComputeNormals();
    // Whatever the winding came out as, the normals must point away from the axis.
    const Vec3 probe = m.positions[static_cast<std::size_t>(ring(kRings / 2, 0))];
    // One vertex of the middle ring speaks for the whole body, because consistent winding makes
    // the normals all point out or all point in.
    if (glm::dot(m.normals[static_cast<std::size_t>(ring(kRings / 2, 0))], Vec3(probe.x, 0, probe.z)) < 0)
        for (Vec3& n : m.normals) n = -n;
    m.uvs.assign(m.positions.size(), Vec2(0));
    // Has to follow the flip above, so that the triangles are turned to match the final normals.
    m.OrientTriangles();
    m.ComputeBounds();
    return m;
}

// None returns an empty mesh straight away. The other types share the last two steps, so a new
// builder needs correct normals but not a particular triangle order.
MeshData MakePrimitive(PrimitiveType type) {
    MeshData m;
    switch (type) {
        case PrimitiveType::None:
            return m;
        case PrimitiveType::Box:
            m = Box();
            break;
        case PrimitiveType::Sphere:
            m = Sphere();
            break;
        case PrimitiveType::Capsule:
            m = Capsule();
            break;
        case PrimitiveType::Cylinder:
            m = Cylinder();
            break;
        case PrimitiveType::Plane:
            m = Plane();
            break;
        case PrimitiveType::Cone:
            m = Cone();
            break;
        case PrimitiveType::Quad:
            m = Quad();
            break;
        case PrimitiveType::Katana:
        case PrimitiveType::Scabbard:
        case PrimitiveType::Bow:
        case PrimitiveType::Quiver:
        case PrimitiveType::Arrow:
        case PrimitiveType::Star:
            m = MakeWeaponMesh(type);
            break;
    }
    m.OrientTriangles();
    m.ComputeBounds();
    return m;
}

// Ignores ASCII case, and "Cube" is accepted for the box, though PrimitiveName gives back "box".
// "none" is a known name and returns None, which is different from the nullopt for an unknown one.
std::optional<PrimitiveType> PrimitiveFromName(std::string_view name) {
    std::string n(name);
    for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (n == "cube") return PrimitiveType::Box;
    for (const auto& [k, v] : kNames)
        if (k == n) return v;
    return std::nullopt;
}

std::string_view PrimitiveName(PrimitiveType type) {
    for (const auto& [k, v] : kNames)
        if (v == type) return k;
    return "none";
}

// "positions" and "parts" are each optional and may be combined, as long as some triangle results.
// `error` is written only on failure.
std::optional<MeshData> MeshFromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a mesh must be a JSON object";
        return std::nullopt;
    }
    MeshData m;
    if (j.contains("positions")) {
        if (!ReadVec3List(j["positions"], m.positions)) {
            error = "\"positions\" must be a list of [x, y, z] within float range";
            return std::nullopt;
        }
        // "triangles" is read when "indices" is absent; both hold a flat list of vertex numbers.
        const char* idxKey = j.contains("indices") ? "indices" : "triangles";
        if (!j.contains(idxKey) || !j[idxKey].is_array() || j[idxKey].size() % 3 != 0) {
            error = "\"indices\" must list whole triangles";
            return std::nullopt;
        }
        for (const auto& i : j[idxKey]) {
            // Negative and fractional numbers are refused along with large ones: with 4 positions
            // the highest index allowed is 3. This must pass before ComputeNormals, which uses the
            // indices unchecked.
            if (!i.is_number_unsigned() || i.get<std::size_t>() >= m.positions.size()) {
                error = "index out of range in \"indices\"";
                return std::nullopt;
            }
            m.indices.push_back(i.get<std::uint32_t>());
        }
        if (j.contains("normals")) {
            if (!ReadVec3List(j["normals"], m.normals) || m.normals.size() != m.positions.size()) {
                error = "\"normals\" must match \"positions\"";
                return std::nullopt;
            }
            // Given normals are only brought to unit length; the triangle order in the file is
            // kept and not turned to match them.
            for (Vec3& n : m.normals) n = SafeNormalize(n);
        } else {
            m.ComputeNormals();
        }
        if (auto it = j.find("uvs"); it != j.end()) {
            // Unlike positions, UVs must be written as nested pairs, one for each position.
            if (!it->is_array() || it->size() != m.positions.size()) {
                error = "\"uvs\" must match \"positions\"";
                return std::nullopt;
            }
            for (const auto& uv : *it) {
                if (!uv.is_array() || uv.size() != 2 || !IsFloat(uv[0]) || !IsFloat(uv[1])) {
                    error = "\"uvs\" must be a list of [u, v] within float range";
                    return std::nullopt;
                }
                m.uvs.emplace_back(uv[0].get<float>(), uv[1].get<float>());
            }
        } else {
            m.uvs.assign(m.positions.size(), Vec2(0));
        }
    }
    if (auto parts = j.find("parts"); parts != j.end()) {
        if (!parts->is_array()) {
            error = "\"parts\" must be a list";
            return std::nullopt;
        }
        for (const auto& p : *parts) {
            const auto type = p.is_object() && p.contains("primitive") && p["primitive"].is_string()
                                  ? PrimitiveFromName(p["primitive"].get<std::string>())
                                  : std::nullopt;
            if (!type) {
                error =
                    "a part needs a known \"primitive\" (box, sphere, capsule, cylinder, plane, cone, quad)";
                return std::nullopt;
            }
            // Defaults for omitted keys: at the origin, unturned, at natural size.
            Vec3 pos(0), rot(0), scale(1);
            if (!ReadVec3(p, "position", pos) || !ReadVec3(p, "rotation", rot) ||
                !ReadVec3(p, "scale", scale)) {
                error = "a part's position, rotation and scale must be [x, y, z]";
                return std::nullopt;
            }
            // Applied right to left: scale, then rotate, then move. A box scaled by 2 in x and
            // placed at x = 3 spans 2 to 4.
            const Mat4 t =
                glm::translate(Mat4(1), pos) * glm::mat4_cast(Euler(rot)) * glm::scale(Mat4(1), scale);
            m.Append(MakePrimitive(*type), t);
        }
    }
    // Also catches an empty object, an empty "positions" list and parts that are all "none".
    if (m.indices.empty()) {
        error = "the mesh has no triangles";
        return std::nullopt;
    }
    // Append has done this for parts, but a mesh made of "positions" alone has no bounds until
    // here.
    m.ComputeBounds();
    return m;
}

// Either failure, unreadable JSON or a mesh that breaks the rules, is logged here and gives a null
// pointer.
std::shared_ptr<MeshData> AssetLoader<MeshData>::Load(const std::filesystem::path& file, Engine&) {
    auto doc = ReadJsonFile(file);
    if (!doc) {
        LogLoadErrors(doc);
        return nullptr;
    }
    std::string error;
    auto m = MeshFromJson(*doc.value, error);
    if (!m) {
        LogLoadError({file.string(), "", "", error});
        return nullptr;
    }
    return std::make_shared<MeshData>(std::move(*m));
}

}  // namespace nb
