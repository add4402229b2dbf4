#pragma once
// Recast bake: triangle soup in, tiled Detour navmesh out. Pure function of its inputs; the
// scene side (which colliders count) lives in NavMeshSystem.
#include <memory>
#include <string>

#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_settings.h"

class dtNavMesh;

namespace nb {

struct DetourDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, DetourDeleter>;

struct NavBuildResult {
    NavMeshPtr mesh;
    int tiles = 0;
    int polygons = 0;
    /// Why there is no mesh, when there is none.
    std::string error;
};

/// Bakes `geometry` into a navmesh. Polygons carry their area as Detour area and flag bit
/// (1 << area), so query filters can include or exclude areas.
NavBuildResult BuildNavMesh(const NavGeometry& geometry, const NavBakeSettings& settings);

}  // namespace nb
