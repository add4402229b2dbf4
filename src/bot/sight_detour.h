#pragma once
// A way round the ground the guards' sight covers: the shortest walk on the navmesh that
// stays outside every patch, bent at corners of polygons drawn round them.
#include <vector>

#include "bot/bot_geometry.h"

namespace nb {
class NavMeshSystem;
}

namespace bot_geo {

/// The points to walk to in turn from `from`, ending with `to`: just {to} when the straight
/// way is clear of the patches (those covering either end do not count), none when there is
/// no way round them.
std::vector<nb::Vec3> WayRound(nb::NavMeshSystem& nav, const nb::Vec3& from, const nb::Vec3& to,
                               const std::vector<SightPatch>& patches);

}  // namespace bot_geo
