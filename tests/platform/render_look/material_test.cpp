// Named materials from the library: every name the levels use resolves to its own textures,
// fields beside a name adjust it, and bad names or texture paths fall back to the checker
// with one log line instead of failing the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/assets/scene_file.h"
#include "platform/core/core.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"

namespace nb {
namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own Engine and scene.
struct MaterialFiles : ::testing::Test {
    Engine engine;
    // The scene text names its component by the string "MeshRenderer", so the types must be
    // registered before Build runs.
    MaterialFiles() { RegisterRenderTypes(engine.types()); }

    /// Builds one object per material block; returns their renderers in order.
    std::vector<MeshRenderer*> Build(const std::vector<std::string>& materials) {
        // Each block is pasted in as raw JSON, so a test can also pass something that is not an
        // object, such as a plain string. Two blocks give objects O0 and O1 with a comma between
        // them.
        std::string text = R"({"objects": [)";
        for (std::size_t i = 0; i < materials.size(); ++i)
            text += (i ? "," : "") + std::string(R"({"name": "O)") + std::to_string(i) +
                    R"(", "components": [{"type": "MeshRenderer", "material": )" + materials[i] + "}]}";
        text += "]}";
        // A broken block makes this throw LoadFailure, which Build lets through to the caller.
        const auto objects =
            BuildFromJson(nlohmann::json::parse(text), engine.activeScene(), "scenes/T.json");
        std::vector<MeshRenderer*> out;
        // Objects without a renderer are skipped, so tests that index the result check its size
        // first where the count is in doubt.
        for (GameObject* go : objects)
            if (auto* m = go->GetComponent<MeshRenderer>()) out.push_back(m);
        return out;
    }
    // Compares pointers, not pixels: the checker is one texture shared within an engine.
    bool IsChecker(const Material& m) { return m.texture.ptr == CheckerTexture(engine).ptr; }
};

TEST_F(MaterialFiles, every_level_material_name_has_its_own_texture_and_normal_map) {
    const char* names[] = {"stone",      "stone_dark", "plaster",   "wood",  "wood_dark",
                           "roof_tiles", "cobbles",    "grass",     "dirt",  "sand",
                           "water",      "cloth",      "cloth_red", "metal", "gold"};
    // Capturing starts before the first lookup, so complaints from reading the library itself are
    // caught as well.
    LogCapture log;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto mr = Build({std::string(R"({"name": ")") + name + "\"}"});
        ASSERT_EQ(mr.size(), 1u);
        const Material& m = mr[0]->material;
        EXPECT_EQ(m.name, name);
        // An ASSERT and not an EXPECT, because the lines below dereference the texture.
        ASSERT_TRUE(m.texture);
        EXPECT_FALSE(IsChecker(m));
        EXPECT_GE(m.texture->image.width, 64);
        EXPECT_TRUE(m.texture->repeat);
        ASSERT_TRUE(m.normalMap);
        EXPECT_NE(m.normalMap.ptr, CheckerTexture(engine).ptr);
        EXPECT_EQ(m.mapping, MaterialMapping::Box);
    }
    // GoogleTest builds the message only when the check fails, so Lines()[0] is not read from an
    // empty list.
    EXPECT_EQ(log.Lines().size(), 0u) << log.Lines()[0].text;
    EXPECT_TRUE(LibraryMaterial(engine, "water").water);
    EXPECT_LT(LibraryMaterial(engine, "water").color.a, 1.0f);
}

TEST_F(MaterialFiles, fields_beside_a_name_tint_and_override_it) {
    const Material stone = LibraryMaterial(engine, "stone_dark");
    const auto mr = Build({R"({"name": "stone_dark", "color": [0.5, 1, 1], "tiling": [2, 3], "unlit": true,
                               "emissive": [0.1, 0, 0]})"});
    const Material& m = mr[0]->material;
    // The colour multiplies the library's own, while tiling replaces it: a library red of 0.6
    // would become 0.3, and the factor of 1 leaves green as it was.
    EXPECT_NEAR(m.color.r, stone.color.r * 0.5f, 1e-5);
    EXPECT_NEAR(m.color.g, stone.color.g, 1e-5);
    EXPECT_EQ(m.tiling, Vec2(2, 3));
    EXPECT_TRUE(m.unlit);
    EXPECT_NEAR(m.emissive.r, 0.1f, 1e-5);
    // Overriding fields must not load a second copy of the texture.
    EXPECT_EQ(m.texture.ptr, stone.texture.ptr);
    // Without a name the old meaning holds: plain colour, mesh UVs.
    const auto plain = Build({R"({"color": "#ff0000"})"});
    EXPECT_FALSE(plain[0]->material.texture);
    EXPECT_EQ(plain[0]->material.mapping, MaterialMapping::Uv);
}

TEST_F(MaterialFiles, unknown_name_and_missing_texture_log_once_and_show_the_checker) {
    LogCapture log;
    // Each bad name and path appears twice, so a count of one proves that repeats stay quiet. The
    // all-zero colour would make the second checker black and invisible if it were applied.
    const auto mr =
        Build({R"({"name": "marbel"})", R"({"name": "marbel", "color": [0, 0, 0, 0]})",
               R"({"texture": "textures/no_such.png"})", R"({"texture": "textures/no_such.png"})"});
    ASSERT_EQ(mr.size(), 4u);
    for (MeshRenderer* m : mr) EXPECT_TRUE(IsChecker(m->material)) << m->gameObject().name();
    // The stand-in is not tinted away: still opaque.
    EXPECT_EQ(mr[1]->material.color.a, 1.0f);
    EXPECT_EQ(log.Count("'marbel'"), 1);
    EXPECT_EQ(log.Count("textures/no_such.png"), 1);
}

TEST_F(MaterialFiles, broken_blocks_fail_the_load_with_the_field_named) {
    // In turn: a name of the wrong type, an unknown key, an unknown mapping word, and a string
    // where an object belongs. Unlike an unknown name, these stop the load.
    for (const char* bad :
         {R"({"name": 3})", R"({"colour": [1, 0, 0]})", R"({"mapping": "sphere"})", R"("stone")"}) {
        SCOPED_TRACE(bad);
        try {
            Build({bad});
            // Reached only if Build returned without throwing.
            ADD_FAILURE() << "loaded";
        } catch (const LoadFailure& e) {
            EXPECT_NE(std::string(e.what()).find("material"), std::string::npos) << e.what();
        }
    }
}

TEST(MaterialLibraryFile, missing_or_broken_library_gives_checkers_after_one_line) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("nb-matlib-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The empty string stands for the missing file, as nothing is written for it. The other is
    // valid JSON with a single number where tiling takes a pair.
    for (const char* contents : {"", "{\"stone\": {\"tiling\": 3}}"}) {
        SCOPED_TRACE(contents);
        std::filesystem::remove(dir / "materials.json");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the engine reads it.
        if (*contents) std::ofstream(dir / "materials.json") << contents;
        Engine engine;
        // The root must be set before the first lookup, which is what reads the library.
        engine.assets().SetRoot(dir);
        LogCapture log;
        const Material m = LibraryMaterial(engine, "stone");
        EXPECT_EQ(m.texture.ptr, CheckerTexture(engine).ptr);
        // A second name goes through the same failed library and must not add another log line.
        LibraryMaterial(engine, "wood");
        EXPECT_EQ(log.Count("material library"), 1);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nb
