// The arena lines of the level generator: stands, the crowd that fills them and the royal box,
// built from descriptions written here and read back from the template they make.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "arena_lines.h"
#include "levelgen_fixture.h"

namespace arena_lines_test {

using namespace levelgen_test;

// Every row must fail to build. `FailureOf` returns an empty string for a description that builds,
// so a row accepted by mistake fails the substring search instead of passing unnoticed.
TEST(ArenaLines, bad_lines_name_their_line_and_what_is_wrong) {
    struct Case {
        const char* description;
        const char* says;
    };
    const Case cases[] = {
        {"stands S stone 0 0 16 0 10 90", "line 1: stands need at least one tier"},
        {"stands S stone 0 0 16 3 90 10", "from a smaller to a larger angle"},
        {"stands S stone 0 0 16 3 0 400", "at most 360"},
        {"stands S stone 0 0 0 3 0 90", "positive inner radius"},
        {"stands S marble 0 0 16 3 0 90", "unknown material marble"},
        {"stands S stone 0 0 16 2.5 0 90", "whole"},
        {"\ncrowd C S 10", "line 2: no stands named S before this line"},
        {"stands S stone 0 0 16 1 0 10\ncrowd C S 400", "line 2: S seats 3 at most, not 400"},
        {"stands S stone 0 0 16 1 0 90\ncrowd C S 0", "at least one bystander"},
        {"royalbox R 0 18", "argument 4 missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_NE(FailureOf(c.description).find(c.says), std::string::npos) << FailureOf(c.description);
    }
}

TEST(ArenaLines, the_crowd_stands_on_the_seats_of_its_stands_inside_their_arc_facing_the_middle) {
    const Json level = BuildTestLevel("stands S stone 2 -3 16 4 20 160 2\ncrowd C S 40");
    const Json& crowd = GroupChildren(level, "Crowd");
    ASSERT_EQ(crowd.size(), 40u);
    const Json& solid = GroupChildren(level, "Environment");
    for (const Json& b : crowd) {
        SCOPED_TRACE(b["name"].get<std::string>());
        EXPECT_EQ(b["prefab"], "prefabs/Bystander");
        // Undoes the stands' centre (2, -3) so that radius and angle are measured from the middle
        // of the arc; y stays in level space.
        const float x = b["position"][0].get<float>() - 2, y = b["position"][1].get<float>(),
                    z = b["position"][2].get<float>() + 3;
        const float r = std::hypot(x, z);
        // Angles run from +z towards +x, so 90 lies on +x. `atan2` yields -180 to 180, enough for
        // this arc of 20 to 160 but not for one reaching past 180.
        const float deg = std::atan2(x, z) * 180.0f / 3.14159265f;
        EXPECT_GT(deg, 20.0f);
        EXPECT_LT(deg, 160.0f);
        // On a tier: the tier's band of radius and its top.
        const int tier = static_cast<int>(std::floor((r - 16) / levelgen::kTierDepth));
        // A bystander inside the inner radius of 16 gets tier -1, because `floor` rounds down
        // where a plain cast would give 0.
        ASSERT_GE(tier, 0);
        ASSERT_LT(tier, 4);
        // Even the lowest tier is one rise above the base height of 2, hence `tier + 1`.
        EXPECT_NEAR(y, 2 + levelgen::kTierRise * static_cast<float>(tier + 1), 1e-3f);
        // A solid block of that tier, its top at the feet, lies under them.
        bool under = false;
        for (const Json& o : solid) {
            const std::string name = o["name"];
            // The closing underscore keeps tier 1 from also matching a tier 10.
            if (name.rfind("S_Tier" + std::to_string(tier) + "_", 0) != 0) continue;
            const float top = o["position"][1].get<float>() + o["scale"][1].get<float>() / 2;
            const float dx = b["position"][0].get<float>() - o["position"][0].get<float>();
            const float dz = b["position"][2].get<float>() - o["position"][2].get<float>();
            const float a = o["rotation"][1].get<float>() * 3.14159265f / 180.0f;
            // Turns the offset into the block's own axes by undoing its yaw, so its scale can
            // serve as plain bounds. With a yaw of 90, an offset of (1, 0) becomes lx 0, lz 1.
            const float lx = dx * std::cos(a) - dz * std::sin(a), lz = dx * std::sin(a) + dz * std::cos(a);
            under |= std::abs(top - y) < 1e-3f && std::abs(lx) <= o["scale"][0].get<float>() / 2 &&
                     std::abs(lz) <= o["scale"][2].get<float>() / 2;
        }
        EXPECT_TRUE(under);
        // Facing the middle of the arena.
        const float yaw = b["rotation"][1].get<float>();
        // `remainder` folds whole turns away: at deg 90 a yaw of -90 and one of 270 both give 0.
        const float face = std::remainder(yaw - (deg + 180.0f), 360.0f);
        EXPECT_NEAR(face, 0.0f, 1.0f);
    }
}

}  // namespace arena_lines_test
