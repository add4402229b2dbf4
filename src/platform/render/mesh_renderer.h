#pragma once
// Draws a mesh at its object's transform: a built-in primitive, or a static mesh loaded from a
// JSON file (which wins when set). Works on any object, bone objects of a rig included.
// Disabling the component hides the mesh.
#include "platform/core/core.h"
#include "platform/render/material.h"
#include "platform/render/mesh_data.h"

namespace nb {

template <>
struct EnumNames<PrimitiveType> {
    static std::vector<std::pair<std::string_view, PrimitiveType>> Get();
};

class MeshRenderer : public Component {
    NB_COMPONENT(MeshRenderer)

  public:
    PrimitiveType primitive = PrimitiveType::Box;
    Asset<MeshData> mesh;
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;

    /// The mesh drawn: the static mesh if set, else the primitive (nullptr for None).
    const MeshData* Mesh() const;

    static void Describe(TypeBuilder<MeshRenderer>& t) {
        t.Field("primitive", &MeshRenderer::primitive)
            .Field("mesh", &MeshRenderer::mesh)
            .Field("material", &MeshRenderer::material)
            .Field("castShadows", &MeshRenderer::castShadows)
            .Field("receiveShadows", &MeshRenderer::receiveShadows);
    }
};

/// The shared CPU copy of a built-in primitive.
const MeshData& PrimitiveMesh(PrimitiveType type);

}  // namespace nb
