/*
 * Turns box, sphere, capsule and mesh colliders into world-space triangles, appended to flat
 * arrays that the bake reads. The convex shapes are wound outward by comparing each triangle with
 * the shape's centre, while mesh triangles keep their index order. Each triangle brings its own
 * three vertices and one area entry, so the arrays grow in step. A collider of another type adds
 * nothing.
 */
#include "platform/nav/nav_geometry.h"

#include <cmath>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/sphere_collider.h"

namespace nb {

namespace {

constexpr float kPi = 3.14159265f;

/// Winds the triangle so its formula normal points away from the shape's centre.
void AddOutward(NavGeometry& g, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& centre, int area) {
    // A negative dot product means the normal points at the centre, and swapping b and c turns it
    // round. This works for convex shapes only, and since it looks at final world points, the
    // corner order the callers use does not matter.
    const Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, (a + b + c) / 3.0f - centre) < 0)
        g.AddTriangle(a, c, b, area);
    else
        g.AddTriangle(a, b, c, area);
}

/// A sphere-like hull: rings of points from pole to pole; `point(ring, segment)` places them.
template <typename F>
void AddRings(NavGeometry& g, int rings, int segments, const Vec3& centre, int area, F&& point) {
    // Each band between two rings is made of quads split in two. At a pole one edge of the quad
    // shrinks to a point, so that half is skipped: 8 rings of 12 segments give 168 triangles, not
    // 192.
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int s1 = (s + 1) % segments;
            const Vec3 a = point(r, s), b = point(r, s1), c = point(r + 1, s), d = point(r + 1, s1);
            if (r > 0) AddOutward(g, a, b, c, centre, area);
            if (r < rings - 1) AddOutward(g, b, d, c, centre, area);
        }
    }
}

}  // namespace

void NavGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area) {
    // Taken before the insert: with 6 floats stored, base is 2 and the new triangle is 2, 3, 4.
    const int base = static_cast<int>(vertices.size() / 3);
    for (const Vec3& v : {a, b, c}) vertices.insert(vertices.end(), {v.x, v.y, v.z});
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
    areas.push_back(static_cast<unsigned char>(area));
}

void NavGeometry::AddCollider(const Collider& c, int area) {
    const Transform& t = c.transform();
    const Mat4& m = t.localToWorldMatrix();
    auto world = [&m](const Vec3& local) { return Vec3(m * Vec4(local, 1)); };
    const Vec3 centre = world(c.center());

    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const Vec3 h = box->size() * 0.5f;
        Vec3 corner[8];
        // The bits of i choose the signs of x, y and z: i = 5 is +x, -y, +z.
        for (int i = 0; i < 8; ++i)
            corner[i] =
                world(c.center() + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
        // Corners go round the rim of each face, so the cut from the first to the third is a
        // diagonal.
        static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            AddOutward(*this, corner[f[0]], corner[f[1]], corner[f[2]], centre, area);
            AddOutward(*this, corner[f[0]], corner[f[2]], corner[f[3]], centre, area);
        }
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        // Already a world length, so the points are offset from the world centre without the
        // matrix, which would scale them again.
        const float r = sphere->WorldRadius();
        constexpr int kRings = 8, kSegments = 12;
        AddRings(*this, kRings, kSegments, centre, area, [&](int ring, int seg) {
            const float phi = kPi * static_cast<float>(ring) / kRings;
            const float theta = 2 * kPi * static_cast<float>(seg) / kSegments;
            return centre +
                   r * Vec3{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
        });
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        const float r = capsule->WorldRadius();
        const float h = capsule->WorldHalfSegment();
        const int axis = static_cast<int>(capsule->direction());
        // Rotation alone, because radius and half segment are world lengths already.
        const Quat rot = t.rotation();
        constexpr int kRings = 8, kSegments = 12;
        // One ring more than a sphere, as the equator appears twice: rings 4 and 5 both have
        // capRing 4, one raised by h and the other lowered by h.
        AddRings(*this, kRings + 1, kSegments, centre, area, [&](int ring, int seg) {
            // Upper cap on rings 0..kRings/2, lower on the rest; the step between them is the
            // cylinder.
            const int capRing = ring <= kRings / 2 ? ring : ring - 1;
            const float phi = kPi * static_cast<float>(capRing) / kRings;
            const float theta = 2 * kPi * static_cast<float>(seg) / kSegments;
            Vec3 local{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            local *= r;
            local.y += ring <= kRings / 2 ? h : -h;
            // Stand the capsule along its axis: y is the default.
            if (axis == 0) local = {local.y, -local.x, local.z};
            // Swapping two axes with one sign flipped is a rotation, so the capsule's y ends up
            // along z.
            if (axis == 2) local = {local.x, -local.z, local.y};
            return centre + rot * local;
        });
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
        if (!mesh->IsValid()) return;
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        // A concave mesh has no centre that tells inside from outside, so the index order stands.
        // An incomplete triple at the end is ignored.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
            AddTriangle(world(v[static_cast<std::size_t>(idx[i])]),
                        world(v[static_cast<std::size_t>(idx[i + 1])]),
                        world(v[static_cast<std::size_t>(idx[i + 2])]), area);
    }
}

Bounds NavGeometry::bounds() const {
    if (vertices.empty()) return {};
    // Starts from the first vertex, since a zero box would pull the origin into the bounds.
    Bounds b{{vertices[0], vertices[1], vertices[2]}, {vertices[0], vertices[1], vertices[2]}};
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3)
        b.Encapsulate({vertices[i], vertices[i + 1], vertices[i + 2]});
    return b;
}

}  // namespace nb
