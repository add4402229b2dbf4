// The description lines that have rules: a guard's options, the priest and the chest ring.
#include <gtest/gtest.h>

#include <string>

#include "levelgen_fixture.h"

// Named, not anonymous: the unity build joins this file with the other line tests.
namespace level_lines_test {

using namespace levelgen_test;

// Reads the option back from the built guards, then feeds lines that must each be refused with a
// message holding the line and the word `guard`.
TEST(LevelLines, a_guard_health_option_overrides_the_prefab_and_bad_values_name_the_line) {
    const Json doc = BuildTestLevel(
        "guard CaptainFighter Royal 0 4 180 post health=200\n"
        "guard SwordGuard Walker 0 0 0 patrol 1 1 2 2 health=150\n"
        "guard SwordGuard Plain 3 3 0 post\n");
    const Json& guards = GroupChildren(doc, "Guards");
    ASSERT_EQ(guards.size(), 3u);
    EXPECT_EQ(guards[0]["override"]["EnemyAI"]["currentHealth"], 200);
    EXPECT_EQ(guards[1]["override"]["EnemyAI"]["currentHealth"], 150);
    // The four numbers after `patrol` make two points, and `health=150` behind them must not join
    // the list.
    EXPECT_EQ(guards[1]["override"]["EnemyAI"]["patrolWayPoints"].size(), 2u) << "the option is no way point";
    // `contains` is needed here because `[]` on a const object may not be used with an absent key.
    EXPECT_FALSE(guards[2]["override"]["EnemyAI"].contains("currentHealth"));

    // The last entry has a valid health; it is refused for its three patrol numbers, which leave a
    // point half given.
    for (const char* bad :
         {"guard SwordGuard G 0 0 0 post health=0\n", "guard SwordGuard G 0 0 0 post health=x\n",
          "guard SwordGuard G 0 0 0 post health=12.5\n", "guard SwordGuard G 0 0 0 post speed=2\n",
          "\nguard SwordGuard G 0 0 0 patrol 1 1 2 health=90\n"}) {
        SCOPED_TRACE(bad);
        const std::string why = FailureOf(bad);
        EXPECT_NE(why.find("line "), std::string::npos) << why;
        EXPECT_NE(why.find("(guard)"), std::string::npos) << why;
    }
    EXPECT_EQ(FailureOf("\nguard SwordGuard G 0 0 0 patrol 1 1 2 health=90\n").rfind("line 2:", 0), 0u);
}

TEST(LevelLines, the_priest_walks_his_own_route_and_needs_one) {
    // The priest's line gives x 1, z 2 and a heading of 90, then three x and z pairs. The storey
    // supplies the height, so he stands at (1, 2, 2) and his last way point is (4, 2, 4).
    const Json doc = BuildTestLevel("storey 2\npriest Priest 1 2 90 0 0 4 0 4 4\n");
    const Json& priest = GroupChildren(doc, "Civillions")[0];
    EXPECT_EQ(priest["prefab"], "prefabs/Priest");
    EXPECT_EQ(priest["position"], Json::array({1, 2, 2}));
    // The link is a path of root, group and object name, so renaming any of them breaks it.
    EXPECT_EQ(priest["override"]["CivillionAI"]["patrolWayPoints"], "Level_T/WayPoints/Priest_Route");
    const Json& route = GroupChildren(doc, "WayPoints")[0];
    EXPECT_EQ(route["name"], "Priest_Route");
    ASSERT_EQ(route["children"].size(), 3u);
    EXPECT_EQ(route["children"][2]["position"], Json::array({4, 2, 4}));

    EXPECT_NE(FailureOf("priest Priest 1 2 90\n").find("at least one way point"), std::string::npos);
    EXPECT_NE(FailureOf("priest Priest 1 2 90 4\n").find("pairs"), std::string::npos);
}

TEST(LevelLines, a_chest_ring_shows_the_chest_in_its_first_slot) {
    // Ring_A names a ring that is only described on the following line, so links forward have to
    // work.
    const Json doc = BuildTestLevel("ring Ring_A 0 0 next=Ring_B\nring Ring_B 0 9 chest inactive\n");
    const Json& rings = GroupChildren(doc, "Rings");
    EXPECT_EQ(rings[1]["children"][0]["name"], "ChestVisual");
    EXPECT_EQ(rings[1]["active"], false);
    // Index 2 relies on the order in which a ring's components are written.
    EXPECT_EQ(rings[0]["components"][2]["nextRing"], "Level_T/Rings/Ring_B");
    EXPECT_NE(FailureOf("ring Ring_C 0 0 crown\n").find("chest"), std::string::npos);
}

}  // namespace level_lines_test
