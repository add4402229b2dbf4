#pragma once
// Ground-plane geometry the bot's plans share: distances and headings on the x-z plane, and
// the round patches of ground a guard's sight covers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/math.h"

namespace bot_geo {

constexpr float kPi = 3.14159265f;

/// Distance on the ground plane.
inline float Flat(const nb::Vec3& a, const nb::Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
/// Heading of a direction in degrees (0 along +z, 90 along +x).
inline float YawOf(const nb::Vec3& d) {
    return std::atan2(d.x, d.z) * 180.0f / kPi;
}
/// An angle brought into (-180, 180].
inline float Wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg < -180) deg += 360;
    return deg;
}
/// Where on the segment a..b (0 at a, 1 at b) the ground point nearest to p lies.
inline float Along(const nb::Vec3& a, const nb::Vec3& b, const nb::Vec3& p) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    if (len2 <= 0) return 0;
    return std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f);
}
/// Ground distance from p to the segment a..b.
inline float FlatToSegment(const nb::Vec3& a, const nb::Vec3& b, const nb::Vec3& p) {
    const float t = Along(a, b, p);
    return std::hypot(a.x + (b.x - a.x) * t - p.x, a.z + (b.z - a.z) * t - p.z);
}

/// The ground a guard's sight covers: everything within `reach` of his head, seen from a
/// point at height y (a guard on a floor above sees less of the ground below).
struct SightPatch {
    nb::Vec3 centre;
    float reach = 0;
    /// Its radius on the ground plane at height y; 0 where it does not reach that height.
    float RadiusAt(float y) const {
        const float dy = y - centre.y;
        return reach > std::abs(dy) ? std::sqrt(reach * reach - dy * dy) : 0.0f;
    }
    bool Covers(const nb::Vec3& p) const { return Flat(p, centre) < RadiusAt(p.y); }
    /// Whether walking straight from a to b crosses it.
    bool Crosses(const nb::Vec3& a, const nb::Vec3& b) const {
        return FlatToSegment(a, b, centre) < RadiusAt(a.y + (b.y - a.y) * Along(a, b, centre));
    }
};

/// Index of the first leg of a walk along `corners` that crosses one of the patches, or -1.
inline int FirstCrossing(const std::vector<nb::Vec3>& corners, const std::vector<SightPatch>& patches) {
    for (std::size_t i = 1; i < corners.size(); ++i)
        for (const SightPatch& s : patches)
            if (s.Crosses(corners[i - 1], corners[i])) return static_cast<int>(i - 1);
    return -1;
}

/// Ground length of a walk along `corners`.
inline float WalkLength(const std::vector<nb::Vec3>& corners) {
    float len = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) len += nb::Distance(corners[i - 1], corners[i]);
    return len;
}

}  // namespace bot_geo
