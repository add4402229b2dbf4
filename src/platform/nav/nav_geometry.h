#pragma once
// The triangle soup a navmesh is baked from, gathered from colliders. Triangles wind so that
// cross(b - a, c - a) points out of the shape (see physics/coordinates.h), which is how Recast
// tells floors from ceilings.
#include <vector>

#include "platform/physics/bounds.h"

namespace nb {

class Collider;

struct NavGeometry {
    std::vector<float> vertices;       // x, y, z per vertex, world space
    std::vector<int> triangles;        // three vertex indexes each
    std::vector<unsigned char> areas;  // our area (0..15) per triangle
    struct Volume {
        Bounds box;
        int area;
    };
    std::vector<Volume> volumes;

    std::size_t TriangleCount() const { return areas.size(); }
    /// Adds a collider's shape in world space with the given area.
    void AddCollider(const Collider& c, int area);
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area);
    /// Box around every vertex (empty geometry: a zero box).
    Bounds bounds() const;
};

}  // namespace nb
