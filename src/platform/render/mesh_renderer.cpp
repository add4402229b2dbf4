/*
 * Ties primitive shapes to their scene-file names and decides which mesh a renderer draws. A
 * loaded static mesh comes first; otherwise the choice falls to a table of primitives that is
 * filled once, on first use, and then shared.
 */
#include "platform/render/mesh_renderer.h"

#include <array>

namespace nb {

// Box answers to two names, so the list holds 15 entries for 14 enum values.
std::vector<std::pair<std::string_view, PrimitiveType>> EnumNames<PrimitiveType>::Get() {
    return {{"None", PrimitiveType::None},         {"Box", PrimitiveType::Box},
            {"Cube", PrimitiveType::Box},          {"Sphere", PrimitiveType::Sphere},
            {"Capsule", PrimitiveType::Capsule},   {"Cylinder", PrimitiveType::Cylinder},
            {"Plane", PrimitiveType::Plane},       {"Cone", PrimitiveType::Cone},
            {"Quad", PrimitiveType::Quad},         {"Katana", PrimitiveType::Katana},
            {"Scabbard", PrimitiveType::Scabbard}, {"Bow", PrimitiveType::Bow},
            {"Quiver", PrimitiveType::Quiver},     {"Arrow", PrimitiveType::Arrow},
            {"Star", PrimitiveType::Star}};
}

const MeshData& PrimitiveMesh(PrimitiveType type) {
    // Immutable after first use: built once, shared read-only by every renderer.
    static const std::array<MeshData, kPrimitiveTypeCount> meshes = [] {
        std::array<MeshData, kPrimitiveTypeCount> m;
        for (int i = 0; i < kPrimitiveTypeCount; ++i)
            m[static_cast<std::size_t>(i)] = MakePrimitive(static_cast<PrimitiveType>(i));
        return m;
    }();
    // The index is not range-checked, so `type` must be one of the enumerators; None has a slot
    // too.
    return meshes[static_cast<std::size_t>(type)];
}

const MeshData* MeshRenderer::Mesh() const {
    // The caller borrows the pointer: the mesh stays owned by the asset handle or the shared
    // table.
    if (mesh) return mesh.get();
    if (primitive == PrimitiveType::None) return nullptr;
    return &PrimitiveMesh(primitive);
}

}  // namespace nb
