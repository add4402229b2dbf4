// The canal lines of the level generator: the water a swimmer floats in, slipways gentle enough
// to wade out by and reaching both the bed and the bank, bridges wide enough for the navmesh,
// and the ring look of a book.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "levelgen_fixture.h"

// Named, not anonymous: the unity build joins this file with the other line tests.
namespace canal_lines_test {

using namespace levelgen_test;

const Json& Named(const Json& doc, const std::string& group, const std::string& name) {
    for (const Json& o : GroupChildren(doc, group))
        if (o["name"] == name) return o;
    throw std::runtime_error("no object " + name);
}

bool OffNavMesh(const Json& o) {
    for (const Json& c : o["components"])
        if (c["type"] == "NavMeshModifier" && c.value("ignore", false)) return true;
    return false;
}

/// Top surface height of a box piece tilted about its local x, at its two ends.
std::pair<float, float> RampEnds(const Json& o) {
    const float pitch = -o["rotation"][0].get<float>() * 3.14159265f / 180.0f;
    const float len = o["scale"][2], thick = o["scale"][1], y = o["position"][1];
    const float top = y + std::cos(pitch) * thick / 2;
    return {top - std::sin(pitch) * len / 2, top + std::sin(pitch) * len / 2};
}

constexpr const char* kCanal = "canal C -20 -4 20 4 2.8";

/// The test canal and one more line.
std::string WithCanal(const char* line) {
    return fmt::format("{}\n{}\n", kCanal, line);
}

TEST(CanalLines, a_canal_holds_water_to_swim_in_below_its_banks) {
    const Json doc = BuildTestLevel(kCanal);
    const Json& water = Named(doc, "Triggers", "WaterTrigger");
    const Json& box = water["components"][0];
    EXPECT_TRUE(box["isTrigger"].get<bool>());
    EXPECT_FLOAT_EQ(box["size"][1].get<float>(), 2.8f) << "as deep as asked";
    const float surface = water["position"][1].get<float>() + 1.4f;
    EXPECT_NEAR(surface, -0.8f, 1e-3f) << "below the bank, so a swimmer's head clears a bridge";
    const Json& canal = Named(doc, "Environment", "C");
    EXPECT_TRUE(OffNavMesh(canal["children"][0])) << "no walking along the bed";
    EXPECT_THROW(BuildTestLevel("canal C -20 -4 20 4 1.2\n"), std::runtime_error) << "too shallow to swim";
}

TEST(CanalLines, a_slipway_rises_from_the_bed_to_the_bank_gently_enough_to_wade_up) {
    const Json doc = BuildTestLevel(WithCanal("slipway S C 0 2 9 south"));
    const Json& ramp = Named(doc, "Environment", "S");
    auto [low, high] = RampEnds(ramp);
    EXPECT_NEAR(low, -0.8f - 2.8f, 0.01f) << "starts on the bed";
    EXPECT_NEAR(high, 0, 0.01f) << "ends at the bank";
    EXPECT_TRUE(OffNavMesh(ramp));
    EXPECT_LT(ramp["position"][2].get<float>(), 0) << "against the south quay";
    EXPECT_NO_THROW(Named(doc, "Environment", "S_Landing"));

    // Each refused for its own rule, on the slipway's line.
    struct Bad {
        const char* line;
        const char* says;
    };
    for (const Bad& b : {Bad{"slipway S C 0 2 6 south", "rises at most 24°"},
                         Bad{"slipway S C 0 4 9 south", "half the canal's width to swim in"},
                         Bad{"slipway S C 15 2 9 north", "lie inside the canal"},
                         Bad{"slipway S D 0 2 9 north", "no canal named D"},
                         Bad{"slipway S C 0 2 9 east", "north or south quay"}}) {
        SCOPED_TRACE(b.line);
        const std::string why = FailureOf(WithCanal(b.line));
        EXPECT_EQ(why.rfind("line 2: ", 0), 0u) << why;
        EXPECT_NE(why.find(b.says), std::string::npos) << why;
    }
}

TEST(CanalLines, bridges_and_ramps_keep_to_what_the_navmesh_can_walk) {
    const Json doc = BuildTestLevel("bridge B stone 0 0 3 9.6\nramp R stone 0 0 2 6 3\n");
    const Json& deck = Named(doc, "Environment", "B_Deck");
    EXPECT_NEAR(deck["position"][1].get<float>() + deck["scale"][1].get<float>() / 2, 0, 1e-3f)
        << "the deck's top is level with the banks";
    EXPECT_NO_THROW(Named(doc, "Environment", "B_ParapetL"));
    auto [low, high] = RampEnds(Named(doc, "Environment", "R"));
    EXPECT_NEAR(low, 0, 0.01f);
    EXPECT_NEAR(high, 3, 0.01f);
    // A hidden tread ramp keeps its collider only.
    const Json hidden = BuildTestLevel("ramp R stone 0 0 2 6 3 90 hidden\n");
    const Json& h = Named(hidden, "Environment", "R");
    ASSERT_EQ(h["components"].size(), 1u);
    EXPECT_EQ(h["components"][0]["type"], "BoxCollider");
    EXPECT_THROW(BuildTestLevel("bridge B stone 0 0 1.6 9.6\n"), std::runtime_error)
        << "too narrow for the navmesh";
    EXPECT_THROW(BuildTestLevel("ramp R stone 0 0 2 3 3\n"), std::runtime_error) << "too steep to walk";
}

TEST(CanalLines, rings_can_look_like_a_chest_or_a_book) {
    const Json doc = BuildTestLevel("ring Ring_A 0 0 chest\nring Ring_B 4 0 book\n");
    EXPECT_EQ(Named(doc, "Rings", "Ring_A")["children"][0]["name"], "ChestVisual");
    EXPECT_EQ(Named(doc, "Rings", "Ring_B")["children"][0]["name"], "BookVisual");
    EXPECT_THROW(BuildTestLevel("ring Ring_C 0 0 sword\n"), std::runtime_error);
}

}  // namespace canal_lines_test
