/*
 * Bakes triangles into a tiled Detour navmesh. BuildNavMesh turns the settings into voxel counts,
 * sorts triangles by slope and hands each to the tiles it touches; BuildTile then takes one tile
 * through voxels, regions, contours and polygons to Detour data. A tile that fails or has no
 * ground is left out, and the bake reports an error only when the mesh cannot be set up or no tile
 * remains. Areas are stored one higher while Recast works on them and shifted back before Detour
 * sees them.
 */
#include "platform/nav/nav_mesh_builder.h"

#include <algorithm>
#include <cmath>

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

namespace nb {

// Defined here because the header only declares dtNavMesh; memory from Detour's allocator must go
// back through Detour.
void DetourDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}

namespace {

// One deleter with an overload per Recast type, so every early return in BuildTile frees what was
// built so far.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <typename T>
using RcPtr = std::unique_ptr<T, RecastFree>;

/// Recast area ids: 0 is "not walkable", so our area n is n + 1.
unsigned char RecastArea(int area) {
    return static_cast<unsigned char>(area + 1);
}

// Triangles hold indexes into the shared NavGeometry vertices, three for each entry in areas.
struct TileInput {
    std::vector<int> triangles;
    std::vector<unsigned char> areas;
};

// Rounds up so an agent is never baked smaller than asked: 0.5 over cells of 0.3 is 1.67, which
// becomes 2 voxels.
int CeilDiv(float a, float b) {
    return static_cast<int>(std::ceil(a / b));
}

/// One tile through the Recast pipeline; returns Detour tile data (dtAlloc'd) or null when
/// the tile holds no walkable ground.
unsigned char* BuildTile(rcContext& ctx, const NavGeometry& g, const TileInput& in, const rcConfig& base,
                         int tx, int ty, const float* origin, int& dataSize, int& polyCount) {
    // A copy, because the x and z bounds differ per tile; the vertical bounds come from the base
    // config.
    rcConfig cfg = base;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The box reaches one border past the tile on each side. Without that strip, erosion and
    // regions would treat the tile's edge as the end of the ground, and neighbouring tiles would
    // not meet.
    cfg.bmin[0] = origin[0] + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[2] = origin[2] + static_cast<float>(ty) * tileWorld - border;
    cfg.bmax[0] = origin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[2] = origin[2] + static_cast<float>(ty + 1) * tileWorld + border;

    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return nullptr;
    if (!rcRasterizeTriangles(&ctx, g.vertices.data(), static_cast<int>(g.vertices.size() / 3),
                              in.triangles.data(), in.areas.data(), static_cast<int>(in.areas.size()), *solid,
                              cfg.walkableClimb))
        return nullptr;
    // The order matters: the first filter can make low obstacles such as kerbs walkable again,
    // then the other two remove ledges and places too low to stand in.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return nullptr;
    // The solid voxels are not needed again, so their memory is released before the later stages
    // allocate.
    solid.reset();
    if (chf->spanCount == 0) return nullptr;
    // Shrinks the ground by the agent's radius, so a path may treat the agent as a point. Volumes
    // are marked afterwards and recolour only ground that is still walkable; where two overlap,
    // the later one in the list wins.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return nullptr;
    for (const auto& v : g.volumes) {
        const float bmin[3] = {v.box.min.x, v.box.min.y, v.box.min.z};
        const float bmax[3] = {v.box.max.x, v.box.max.y, v.box.max.z};
        rcMarkBoxArea(&ctx, bmin, bmax, RecastArea(v.area), *chf);
    }
    // The regions are grown from this distance field, so it has to be built first.
    if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;

    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return nullptr;
    if (cset->nconts == 0) return nullptr;
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return nullptr;
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return nullptr;
    if (pmesh->npolys == 0) return nullptr;
    // Detour keeps vertex indexes in 16 bits.
    if (pmesh->nverts >= 0xffff) return nullptr;

    // Undoes RecastArea and gives each polygon a single flag bit: Recast area 4 becomes area 3
    // with flag 8. The clamp keeps the shift within the 16 flag bits.
    for (int i = 0; i < pmesh->npolys; ++i) {
        const int area = std::clamp(static_cast<int>(pmesh->areas[i]) - 1, 0, kNavAreaCount - 1);
        pmesh->areas[i] = static_cast<unsigned char>(area);
        pmesh->flags[i] = static_cast<unsigned short>(1u << static_cast<unsigned>(area));
    }
    // Detour copies these arrays into its own block, so the Recast meshes can be freed on return.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Converted back from whole voxels, so the rounded size is stored: a height of 2 with cells of
    // 0.3 became 7 voxels and is now 2.1.
    params.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
    params.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
    params.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
    // The grid position is how Detour finds the neighbours to link this tile to.
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return nullptr;
    polyCount = pmesh->npolys;
    return data;
}

}  // namespace

NavBuildResult BuildNavMesh(const NavGeometry& g, const NavBakeSettings& s) {
    NavBuildResult result;
    // Only triangles count here; area volumes alone give nothing to stand on.
    if (g.TriangleCount() == 0) {
        result.error = "no walkable geometry";
        return result;
    }
    // The lower limit keeps zero or negative cell sizes out of the divisions below.
    const float cs = std::max(0.05f, s.cellSize);
    const float ch = std::max(0.05f, s.cellHeight);
    const Bounds b = g.bounds();

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = std::clamp(s.agentMaxSlope, 0.0f, 89.0f);
    cfg.walkableHeight = std::max(3, CeilDiv(s.agentHeight, ch));
    // Rounded down, unlike height and radius, so no step higher than asked is allowed: 0.4 over
    // cells of 0.3 gives 1 voxel.
    cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentMaxClimb / ch)));
    cfg.walkableRadius = std::max(0, CeilDiv(s.agentRadius, cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    // Both limits count cells: an isolated region under 64 cells is dropped, and one under 400 is
    // merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = std::clamp(s.tileSize, 16, 1024);
    // Must be wider than the erosion radius, or the false edge of the bordered box would eat into
    // the tile itself.
    cfg.borderSize = cfg.walkableRadius + 3;
    // Tile plus both borders, in cells: a tile of 64 with a border of 5 needs 74. This has to
    // agree with the bounds set in BuildTile.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = cs * 6;
    cfg.detailSampleMaxError = ch;
    // All tiles share this vertical range; the agent's height on top leaves headroom above the
    // highest floor.
    cfg.bmin[1] = b.min.y - 1;
    cfg.bmax[1] = b.max.y + s.agentHeight + 1;

    const float tileWorld = static_cast<float>(cfg.tileSize) * cs;
    // At least one tile even for geometry with no width. With tiles 16 wide, a level of 50 needs
    // 4.
    const int tilesX = std::max(1, CeilDiv(b.max.x - b.min.x, tileWorld));
    const int tilesZ = std::max(1, CeilDiv(b.max.z - b.min.z, tileWorld));
    const float origin[3] = {b.min.x, b.min.y, b.min.z};

    // Walkability per triangle (Recast's own test gives area 63; ours keeps the area).
    const float walkableY = std::cos(glm::radians(cfg.walkableSlopeAngle));
    std::vector<unsigned char> areas(g.TriangleCount());
    std::vector<TileInput> tiles(static_cast<std::size_t>(tilesX * tilesZ));
    const float border = static_cast<float>(cfg.borderSize) * cs;
    for (std::size_t t = 0; t < g.TriangleCount(); ++t) {
        const float* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] =
                &g.vertices[static_cast<std::size_t>(g.triangles[t * 3 + static_cast<std::size_t>(k)]) * 3];
        const Vec3 a{v[0][0], v[0][1], v[0][2]}, bb{v[1][0], v[1][1], v[1][2]}, c{v[2][0], v[2][1], v[2][2]};
        const Vec3 n = SafeNormalize(glm::cross(bb - a, c - a));
        // For a unit normal, y is the cosine of the slope: a limit of 45 degrees is 0.707, so a 30
        // degree ramp at 0.866 passes. Steep and downward triangles stay in the bake as obstacles.
        areas[t] = n.y >= walkableY ? RecastArea(g.areas[t]) : RC_NULL_AREA;
        // Every tile whose bordered box the triangle's footprint touches.
        const float minX = std::min({a.x, bb.x, c.x}), maxX = std::max({a.x, bb.x, c.x});
        const float minZ = std::min({a.z, bb.z, c.z}), maxZ = std::max({a.z, bb.z, c.z});
        // With tiles 16 wide and a border of 1.25, a triangle starting at 16.5 also goes to tile
        // 0, since 15.25 / 16 rounds down to 0. The clamp catches the far edge, which would
        // otherwise index one tile too many.
        const int x0 =
            std::clamp(static_cast<int>(std::floor((minX - border - origin[0]) / tileWorld)), 0, tilesX - 1);
        const int x1 =
            std::clamp(static_cast<int>(std::floor((maxX + border - origin[0]) / tileWorld)), 0, tilesX - 1);
        const int z0 =
            std::clamp(static_cast<int>(std::floor((minZ - border - origin[2]) / tileWorld)), 0, tilesZ - 1);
        const int z1 =
            std::clamp(static_cast<int>(std::floor((maxZ + border - origin[2]) / tileWorld)), 0, tilesZ - 1);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                TileInput& ti = tiles[static_cast<std::size_t>(z * tilesX + x)];
                for (int k = 0; k < 3; ++k)
                    ti.triangles.push_back(g.triangles[t * 3 + static_cast<std::size_t>(k)]);
                ti.areas.push_back(areas[t]);
            }
        }
    }

    dtNavMeshParams np{};
    // The same origin as in BuildTile, or tile positions and tile contents would disagree.
    rcVcopy(np.orig, origin);
    np.tileWidth = tileWorld;
    np.tileHeight = tileWorld;
    const unsigned tileCount = static_cast<unsigned>(tilesX * tilesZ);
    // Tile and polygon numbers share 22 bits of a 32-bit polygon reference. 20 tiles round up to
    // 32, which takes 5 bits and leaves 17 for up to 131072 polygons per tile.
    const int tileBits = std::min(static_cast<int>(dtIlog2(dtNextPow2(tileCount))), 14);
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << (22 - tileBits);
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&np))) {
        result.error = "navmesh could not be set up (level too large?)";
        return result;
    }
    rcContext ctx(false);
    for (int z = 0; z < tilesZ; ++z) {
        for (int x = 0; x < tilesX; ++x) {
            const TileInput& ti = tiles[static_cast<std::size_t>(z * tilesX + x)];
            if (ti.areas.empty()) continue;
            int size = 0, polys = 0;
            unsigned char* data = BuildTile(ctx, g, ti, cfg, x, z, origin, size, polys);
            if (!data) continue;
            // With this flag the mesh owns the data once the tile is added; after a failure it is
            // still ours to free.
            if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                continue;
            }
            ++result.tiles;
            result.polygons += polys;
        }
    }
    if (result.tiles == 0) {
        result.error = "no walkable ground after filtering";
        return result;
    }
    result.mesh = std::move(mesh);
    return result;
}

}  // namespace nb
