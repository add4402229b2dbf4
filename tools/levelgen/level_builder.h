#pragma once
// Turns a level description (levels/*.lvl) into a level template: one root object at the
// origin with the groups every template has ("Environment", "Guards", "WayPoints", "Rings",
// "Pickups", "WaveRoot", ...). The description is one piece per line:
//
//   ground  NAME MAT x0 z0 x1 z1 [top]             walkable slab (1 m thick, top at `top`)
//   patch   NAME MAT x0 z0 x1 z1 [top]             ground detail lying on the ground
//   box     NAME MAT x y z sx sy sz [yaw]          solid block; y is its bottom
//   deco    NAME MAT x y z sx sy sz [yaw]          the same, seen but not solid
//   wall    NAME MAT x0 z0 x1 z1 height thick      curtain wall with merlons on top
//   tower   NAME MAT x z radius height [roofMat]   round tower, merlon ring, optional cone roof
//   gate    NAME x z width height depth [yaw]      arch with a raised portcullis and open doors
//   stairs  NAME MAT x z width run rise steps [yaw] steps rising along +z (turned by yaw)
//   house   NAME x z width depth height [yaw]       plastered house with a tiled roof
//   crate   NAME x z [size] [yaw]     barrel NAME x z     tree NAME x z height
//   banner  NAME x y z yaw            torch NAME x y z     well NAME x z
//   fence   NAME x0 z0 x1 z1          arena NAME x z radius
//   slab    NAME MAT x0 z0 x1 z1 top [thick]       solid upper floor with joists under it
//   wallseg NAME MAT x0 z0 x1 z1 height thick [bottom]   plain wall (no merlons)
//   hall    NAME MAT x z width depth height [yaw] [doors] hollow building: walls, a door in
//                                                   front (local -z; doors 2: also at the back),
//                                                   windows per storey, flat roof
//   climbwall NAME x z width height [yaw] [base]   "climbWall" on a wall face at (x, z), its
//                                                   top edge at base + height, and its "Climb"
//   cell    NAME x z [yaw]                          prison cell, its barred front on (x, z) with
//                                                   a "LockupGate"; the cell lies toward local +z
//   prisoner NAME CELL ex ez                       a prisoner in that cell who runs to (ex, ez)
//                                                   once its gate opens (under "Civillions")
//   route   NAME x z x z ...                        townsfolk's walk (>= 3 way points)
//   civilian man|woman NAME x z yaw ROUTE           a townsperson strolling ROUTE
//                                                   (both in townsfolk_lines.cpp)
//   trigger NAME x y z sx sy sz                     box trigger on layer 2 (e.g. "HelpUs")
//   camera  x y z pitch yaw                         the level's inactive "CutSceneCamera"
//   chest NAME x z [yaw]   table NAME x z [yaw]     column NAME MAT x z height
//   rug     NAME MAT x z sx sz [yaw]
//   storey  y                                        height the next lines' cast, rings,
//                                                   pickups, crates, chests and tables stand on
//   guard   KIND NAME x z yaw talking|post|patrol [wx wz]... [health=N]   N: currentHealth
//                                                   (1 to 100000)
//   priest  NAME x z yaw wx wz [wx wz]...           the priest strolling his own way points
//   ring    NAME x z [ring|key|documents|chest|book] [inactive] [next=NAME]   goal ring; next=
//           the ring of the chain it hands over to     pickup NAME x z      waveroot
//   canal   NAME x0 z0 x1 z1 depth                 water cut below the banks (at the storey):
//                                                   quays, a bed off the navmesh, the surface
//                                                   0.8 m down and a "WaterTrigger" filling it
//   slipway NAME CANAL x width run north|south     ramp against that quay from the bed at x up
//                                                   to the bank at x + run (at most 24°), and a
//                                                   landing: the way out for a swimmer
//   bridge  NAME MAT x z width span [yaw]           deck at the storey along local +z with a
//                                                   parapet each side; width = walkway (>= 2.2)
//   ramp    NAME MAT x z width run rise [yaw] [hidden]  slab rising along local +z from the
//                                                   storey (at most 40°); hidden: collider only,
//                                                   a tread ramp over a stair for the navmesh
//   bake    cellSize                  (navmesh voxel size for this level)
//   stands  NAME MAT x z inner tiers from to [base]   tiered stands round (x, z) over the arc
//                                                   from..to degrees (0 is +z, 90 is +x): a
//                                                   podium wall `base` high at `inner`, seat
//                                                   tiers rising outward, a back wall, cheek
//                                                   walls at both ends (arena_lines.h)
//   crowd   NAME STANDS count                       cheering bystanders on those stands' seats
//                                                   (under "Crowd")
//   royalbox NAME x z yaw [base]                    the king's box, open toward local -z
//
// Lengths in metres, angles in degrees, MAT one of the material library's names. Words are
// split at white space, a word starting with `#` ends the line, and `key=value` words are
// options (health=, next=): one a line never takes fails it. Every family of lines reads its
// words through PieceSink (piece_sink.h), so a bad line fails the one way.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace levelgen {

struct Options {
    /// Write "material": {"name": MAT} (the material library); false writes plain colours.
    bool materialNames = true;
    /// The asset folder, to tell whether a guard prefab exists yet.
    std::filesystem::path assets;
};

/// Builds the template file's document from a description text. Throws LineError
/// (piece_sink.h) naming the line and its first word on a bad command or argument.
nlohmann::ordered_json BuildLevel(const std::string& name, const std::string& description,
                                  const Options& options);

}  // namespace levelgen
