/*
 * Keeps a box as two corners and derives the rest from them, relying on min not exceeding max on
 * any axis. Both tests are inclusive, so boxes that only share a face intersect.
 */
#pragma once
#include <algorithm>

#include "platform/core/math.h"

namespace nb {

/// An axis-aligned box in world space.
struct Bounds {
    Vec3 min{};
    Vec3 max{};

    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    bool Contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    // Only ever grows the box. A default Bounds is the single point at the origin, so start from
    // the first point to keep the origin out.
    void Encapsulate(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

}  // namespace nb
