#pragma once
// How a navmesh is baked: the agent it is made for and the voxel grid Recast samples the level
// with. Lengths in metres, angles in degrees.
#include "platform/core/type_builder.h"

namespace nb {

struct NavBakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    /// Highest step an agent walks up.
    float agentMaxClimb = 0.4f;
    /// Steepest walkable slope.
    float agentMaxSlope = 45.0f;
    /// Horizontal voxel size; 0.3 m keeps a 200 m level well under a second to bake.
    float cellSize = 0.3f;
    /// Vertical voxel size; agents stand within half of it of the real ground.
    float cellHeight = 0.1f;
    /// Tile edge in voxels.
    int tileSize = 64;
    /// Agents the crowd is made for; it grows past this when the scene has more.
    int maxAgents = 128;

    static void Describe(TypeBuilder<NavBakeSettings>& t) {
        t.Field("agentRadius", &NavBakeSettings::agentRadius)
            .Field("agentHeight", &NavBakeSettings::agentHeight)
            .Field("agentMaxClimb", &NavBakeSettings::agentMaxClimb)
            .Field("agentMaxSlope", &NavBakeSettings::agentMaxSlope)
            .Field("cellSize", &NavBakeSettings::cellSize)
            .Field("cellHeight", &NavBakeSettings::cellHeight)
            .Field("tileSize", &NavBakeSettings::tileSize)
            .Field("maxAgents", &NavBakeSettings::maxAgents);
    }
};

/// Navigation areas are 0..15; area 0 is plain walkable ground. Agents and queries take a mask
/// of areas they may use (bit n = area n).
inline constexpr int kNavAreaCount = 16;
inline constexpr int kAllNavAreas = 0xFFFF;

}  // namespace nb
