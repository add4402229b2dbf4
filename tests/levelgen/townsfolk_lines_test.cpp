// The townsfolk's lines: a route shared by the civilians who stroll it, on the storey they
// stand on, and bad lines refused with their line number.
#include <gtest/gtest.h>

#include <string>

#include "levelgen_fixture.h"

// Named, not anonymous: the unity build joins this file with the other line tests.
namespace townsfolk_lines_test {

using namespace levelgen_test;

TEST(TownsfolkLines, civilians_share_a_route_on_their_storey_and_bad_lines_name_theirs) {
    const Json doc = BuildTestLevel(
        "storey 1.5\n"
        "route Market 0 0 4 0 4 4\n"
        "civilian man Trader 1 0 90 Market\n"
        "civilian woman Shopper 4 2 180 Market\n");
    const Json& route = GroupChildren(doc, "WayPoints")[0];
    EXPECT_EQ(route["name"], "Market");
    ASSERT_EQ(route["children"].size(), 3u);
    EXPECT_EQ(route["children"][2]["name"], "Market_2");
    EXPECT_EQ(route["children"][2]["position"], Json::array({4, 1.5, 4}));
    const Json& folk = GroupChildren(doc, "Civillions");
    ASSERT_EQ(folk.size(), 2u);
    EXPECT_EQ(folk[0]["prefab"], "prefabs/Civilian_Man");
    EXPECT_EQ(folk[1]["prefab"], "prefabs/Civilian_Woman");
    EXPECT_EQ(folk[1]["position"], Json::array({4, 1.5, 2}));
    EXPECT_EQ(folk[1]["rotation"], Json::array({0, 180, 0}));
    for (const Json& c : folk)
        EXPECT_EQ(c["override"]["CivillionAI"]["patrolWayPoints"], "Level_T/WayPoints/Market");

    struct Bad {
        const char* text;
        const char* why;
    };
    for (const Bad& bad : {Bad{"route R 0 0 1 1\n", "at least three"}, Bad{"route R 0 0 1 1 2\n", "pairs"},
                           Bad{"route R 0 0 1 1 2 2\nroute R 0 0 1 1 2 2\n", "a second route"},
                           Bad{"civilian man C 0 0 0 Nowhere\n", "no route named Nowhere"},
                           Bad{"route R 0 0 1 1 2 2\ncivilian child C 0 0 0 R\n", "man or a woman"},
                           Bad{"route R 0 0 1 1 2 2\ncivilian man C 0 x 0 R\n", "not a number"}}) {
        SCOPED_TRACE(bad.text);
        const std::string why = FailureOf(bad.text);
        EXPECT_EQ(why.rfind("line ", 0), 0u) << why;
        EXPECT_NE(why.find(bad.why), std::string::npos) << why;
    }
}

}  // namespace townsfolk_lines_test
