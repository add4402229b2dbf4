/*
 * Builds a Bullet triangle mesh shape from vertex and index lists. SetMesh validates and stores
 * the lists, then asks for a rebuild; BuildShape validates again and copies them into buffers that
 * Bullet reads through raw pointers. Those buffers must stay put and unchanged for as long as the
 * shape is in use.
 */
#include "platform/physics/mesh_collider.h"

#include <btBulletCollisionCommon.h>

namespace nb {

MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider() {
    // Bullet's mesh shape points into meshData_: it must go first.
    DetachFromWorld();
}

bool MeshCollider::IsValid() const {
    // Six indexes make two triangles; seven, or none at all, are invalid.
    if (indices_.size() < 3 || indices_.size() % 3 != 0) return false;
    for (int i : indices_)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices_.size()) return false;
    return true;
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    if (!IsValid()) {
        Log::Warning(
            fmt::format("{}: MeshCollider mesh refused ({} vertices, {} indexes): indexes must come in "
                        "threes and stay in range",
                        gameObject().Path(), vertices_.size(), indices_.size()));
        vertices_.clear();
        indices_.clear();
    }
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale) {
    // Scene files can set broken lists too: an invalid mesh collides with nothing.
    if (!IsValid()) {
        // An empty list is a collider with no mesh yet, so it gets no warning.
        if (!indices_.empty())
            Log::Warning(
                fmt::format("{}: MeshCollider has an invalid triangle list; it collides with nothing",
                            gameObject().Path()));
        meshData_.reset();
        return std::make_unique<btEmptyShape>();
    }
    // Refilled in place, so a shape from an earlier call must not be used past this point.
    scaledVertices_.clear();
    scaledVertices_.reserve(vertices_.size() * 3);
    for (const Vec3& v : vertices_) {
        const Vec3 s = v * scale;
        scaledVertices_.insert(scaledVertices_.end(), {s.x, s.y, s.z});
    }
    // Bullet reads this copy, so SetMesh can replace indices_ before the shape is rebuilt.
    checkedIndices_ = indices_;
    auto mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(checkedIndices_.size() / 3), checkedIndices_.data(),
        static_cast<int>(3 * sizeof(int)), static_cast<int>(vertices_.size()), scaledVertices_.data(),
        static_cast<int>(3 * sizeof(float)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    // The shape keeps only a raw pointer to the mesh; moving the unique_ptr leaves its address
    // unchanged.
    meshData_ = std::move(mesh);
    return shape;
}

Bounds MeshCollider::LocalBounds() const {
    // With no vertex to start from, the result is a zero-size box at the centre.
    if (vertices_.empty()) return {center(), center()};
    Bounds b{vertices_[0], vertices_[0]};
    for (const Vec3& v : vertices_) b.Encapsulate(v);
    return b;
}

}  // namespace nb
