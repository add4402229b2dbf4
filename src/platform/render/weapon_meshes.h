#pragma once
// The hand-held weapons as small generated meshes with per-vertex colours, in metres. Each is
// one mesh so that showing or hiding its one renderer shows or hides the whole weapon.
//   Katana: origin at the gripping hand, blade along +z (tip at 0.8), edge towards -x, the
//           blade curving towards its spine (+x); grip, guard and collar behind.
//   Scabbard: its mouth at the origin, running to z = 0.76 with the katana's curve; a katana
//           sheathed in it has its origin at z = -0.07.
//   Bow: the stave upright (y -0.62..0.62), the handle at the origin, the limbs and the string
//        (at z = -0.1) behind it; arrows leave along +z.
//   Quiver: a case along +y (y -0.3..0.3), open at the top, with fletched arrows standing out.
//   Arrow: z -0.4 (nock) .. 0.4 (head), fletched at the back.
//   Star: a flat four-pointed star in the x-z plane, points 0.15 from the centre.
#include "platform/render/mesh_data.h"

namespace nb {

/// The mesh of one of the weapon primitives (Katana .. Star); empty for any other type.
MeshData MakeWeaponMesh(PrimitiveType type);

}  // namespace nb
