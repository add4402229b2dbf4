#pragma once
// Triangle meshes on the CPU: the built-in primitives and static meshes from JSON files.
// Triangles wind so that cross(b - a, c - a) points out of the surface.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/asset_cache.h"
#include "platform/core/math.h"

namespace nb {

/// Built-in shapes, sized as engine users expect: box 1 m, sphere 1 m across, capsule and
/// cylinder 2 m tall and 1 m across, plane 10 × 10 m facing up, cone 1 m tall, quad 1 m facing -z.
/// The weapons after Quad are modelled in metres, their length along +z (weapon_meshes.h).
enum class PrimitiveType {
    None,
    Box,
    Sphere,
    Capsule,
    Cylinder,
    Plane,
    Cone,
    Quad,
    Katana,
    Scabbard,
    Bow,
    Quiver,
    Arrow,
    Star,
};
/// How many primitive types there are (None included).
inline constexpr int kPrimitiveTypeCount = static_cast<int>(PrimitiveType::Star) + 1;

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    /// Optional per-vertex colours (empty: white). Alpha 1 lets the material's colour tint the
    /// vertex, alpha 0 keeps the vertex's own colour (a blade takes a skin's colour, its
    /// fittings do not).
    std::vector<Color> colors;
    /// Bounding sphere in mesh space.
    Vec3 boundsCenter{0, 0, 0};
    float boundsRadius = 0;
    /// Bumped on change so the GPU copy is refreshed.
    int revision = 0;

    std::size_t triangleCount() const { return indices.size() / 3; }
    /// Appends another mesh transformed by `m` (normals by its inverse transpose).
    void Append(const MeshData& other, const Mat4& m);
    /// Computes smooth normals from the triangles (when a file gives none).
    void ComputeNormals();
    /// Makes every triangle wind outward, judged by its vertex normals.
    void OrientTriangles();
    void ComputeBounds();
};

MeshData MakePrimitive(PrimitiveType type);
/// A closed, rounded body of revolution 1 m tall (y -0.5..0.5) and 1 m across at its top,
/// `taper` times that at its bottom, its ends domed. `square` flattens the cross-section
/// towards a rounded square (torsos) instead of a circle (limbs).
MeshData MakeRoundedBody(float taper, bool square);
std::optional<PrimitiveType> PrimitiveFromName(std::string_view name);
std::string_view PrimitiveName(PrimitiveType type);

/// Parses a static mesh: {"positions": [[x,y,z]...], "normals": ..., "uvs": ...,
/// "indices": [...]} and/or {"parts": [{"primitive": "box", "position": [..], "rotation": [..]
/// (Euler degrees), "scale": [..]}]}. Sets `error` and returns nullopt when malformed.
std::optional<MeshData> MeshFromJson(const nlohmann::json& j, std::string& error);

template <>
struct AssetLoader<MeshData> {
    static std::shared_ptr<MeshData> Load(const std::filesystem::path& file, Engine& engine);
};

}  // namespace nb
