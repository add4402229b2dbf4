#pragma once
// A static triangle mesh (level geometry: floors, ramps, walls). It never joins a body's
// compound: on a body's object it still collides as static level geometry, following its
// transform. Triangles collide from both sides; for the navmesh a floor's triangle must wind
// so that cross(b - a, c - a) points up (see coordinates.h).
#include <memory>
#include <vector>

#include "platform/physics/collider.h"

class btTriangleIndexVertexArray;

namespace nb {

class MeshCollider : public Collider {
    NB_COMPONENT(MeshCollider)

    MeshCollider();
    ~MeshCollider() override;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    /// Three indexes per triangle into vertices().
    const std::vector<int>& indices() const { return indices_; }
    /// Replaces the mesh. Out-of-range indexes and a count not divisible by three are refused
    /// with a log line (the mesh is left empty).
    void SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    bool ContainsPoint(const Vec3&) const override { return false; }
    /// Whether vertices/indices describe at least one valid triangle.
    bool IsValid() const;

    static void Describe(TypeBuilder<MeshCollider>& t) {
        t.Inherit<Collider>()
            .Field("vertices", &MeshCollider::vertices_)
            .Field("indices", &MeshCollider::indices_);
    }

  protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;
    Bounds LocalBounds() const override;
    bool StaticOnly() const override { return true; }

  private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    // Bullet's mesh shape points into these; rebuilt with the shape.
    std::vector<float> scaledVertices_;
    std::vector<int> checkedIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> meshData_;
};

}  // namespace nb
