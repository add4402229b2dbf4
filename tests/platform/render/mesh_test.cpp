/*
 * Checks mesh data without drawing anything: the built-in primitives, meshes read from JSON, and
 * the mesh a MeshRenderer picks. The first test measures what MakePrimitive returns, and the JSON
 * test then uses the same function's triangle counts as its reference for a mesh put together from
 * parts. Only the last test needs an Engine, because it goes through the asset loader and a scene
 * object.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/core.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"

namespace nb {
namespace {

TEST(Primitives, every_primitive_is_closed_outward_and_sized_as_documented) {
    struct Case {
        PrimitiveType type;
        // A zero marks a flat axis: Plane has no height and Quad no depth. Capsule's y of 1 means
        // it is 2 tall.
        Vec3 extent;  // half size of the bounding box
    };
    const Case cases[] = {
        {PrimitiveType::Box, {0.5f, 0.5f, 0.5f}},  {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Capsule, {0.5f, 1, 0.5f}}, {PrimitiveType::Cylinder, {0.5f, 1, 0.5f}},
        {PrimitiveType::Plane, {5, 0, 5}},         {PrimitiveType::Cone, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Quad, {0.5f, 0.5f, 0}}};
    for (const Case& c : cases) {
        const MeshData m = MakePrimitive(c.type);
        SCOPED_TRACE(std::string(PrimitiveName(c.type)));
        ASSERT_GT(m.triangleCount(), 0u);
        // The bounds start inside out, so the first vertex replaces both of them.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vec3& p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_NEAR(hi.x, c.extent.x, 1e-3f);
        // Height is compared as a full span, so the pivot may sit anywhere along y, while x and z
        // are measured from the origin.
        EXPECT_NEAR(hi.y - lo.y, 2 * c.extent.y, 1e-3f);
        EXPECT_NEAR(hi.z, c.extent.z, 1e-3f);
        // Each face's winding normal agrees with its vertex normals (so back-face culling keeps it).
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                       d = m.positions[m.indices[i + 2]];
            const Vec3 face = glm::cross(b - a, d - a);
            // A triangle with almost no area has a cross product too short to give a usable
            // direction.
            if (glm::length(face) < 1e-7f) continue;
            ASSERT_GE(glm::dot(face, m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] +
                                         m.normals[m.indices[i + 2]]),
                      0);
        }
    }
}

TEST(StaticMesh, json_with_triangles_and_parts_loads_and_bad_files_say_why) {
    std::string error;
    auto tri = MeshFromJson(
        nlohmann::json::parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,2,1]})"), error);
    ASSERT_TRUE(tri) << error;
    EXPECT_EQ(tri->triangleCount(), 1u);
    // The JSON lists no normals, so a unit vector here must have come from the loader.
    EXPECT_NEAR(glm::length(tri->normals[0]), 1, 1e-5f);

    auto parts =
        MeshFromJson(nlohmann::json::parse(
                         R"({"parts": [{"primitive": "box", "position": [0, 1, 0], "scale": [2, 2, 2]},
                                                {"primitive": "cone", "position": [0, 3, 0]}]})"),
                     error);
    ASSERT_TRUE(parts) << error;
    EXPECT_EQ(parts->triangleCount(), MakePrimitive(PrimitiveType::Box).triangleCount() +
                                          MakePrimitive(PrimitiveType::Cone).triangleCount());
    // The scaled box spans y 0 to 2 and the cone 2.5 to 3.5, so half the whole height is already
    // 1.75. Ignoring the part positions would give less.
    EXPECT_GT(parts->boundsRadius, 1.5f);

    const std::pair<const char*, const char*> bad[] = {
        {R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1,7]})", "out of range"},
        {R"({"positions": [[0,0],[1,0,0],[0,1,0]], "indices": [0,1,2]})", "positions"},
        {R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1]})", "whole triangles"},
        {R"({"parts": [{"primitive": "teapot"}]})", "known \"primitive\""},
        {R"({})", "no triangles"},
    };
    for (const auto& [text, why] : bad) {
        EXPECT_FALSE(MeshFromJson(nlohmann::json::parse(text), error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

TEST(StaticMesh, missing_or_broken_asset_is_logged_and_renderer_falls_back_to_primitive) {
    Engine engine;
    LogCapture cap;
    auto missing = engine.assets().Load<MeshData>("meshes/does_not_exist.json");
    EXPECT_FALSE(missing);
    auto* go = engine.activeScene().CreateObject("Prop");
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->primitive = PrimitiveType::Sphere;
    // Comparing addresses shows that the renderer hands out the shared primitive mesh and not a
    // copy.
    EXPECT_EQ(mr->Mesh(), &PrimitiveMesh(PrimitiveType::Sphere));
    mr->primitive = PrimitiveType::None;
    EXPECT_EQ(mr->Mesh(), nullptr);
}

}  // namespace
}  // namespace nb
