// Bad description lines of every family (the builder's own, canal, ring, townsfolk, arena, a
// guard's options) fail the one way: a LineError naming the line, its first word and what is
// wrong, and nothing is built.
#include <gtest/gtest.h>

#include <string>

#include "levelgen_fixture.h"
#include "piece_sink.h"

namespace bad_lines_test {

struct BadLine {
    const char* text;
    int line;
    const char* word;
    const char* why;
};

const BadLine kBadLines[] = {
    // Words and numbers, the same for every family.
    {"ground G grass 0 0 4 4\nbox B stone 0 0 0 1 1 1.5m", 2, "box", "not a number: 1.5m"},
    {"box B stone 0 0 0 1 nan 1", 1, "box", "not a number: nan"},
    {"box B stone 0 0 0 1 inf 1", 1, "box", "not a number: inf"},
    {"box B stone 0 0 0 1 1", 1, "box", "argument 8 missing"},
    {"box B marble 0 0 0 1 1 1", 1, "box", "unknown material marble"},
    {"stairs S stone 0 0 2 3 1.5 4.5", 1, "stairs", "not a whole number: 4.5"},
    {"hall H stone 0 0 10 10 6 0 1e9", 1, "hall", "not a whole number: 1e9"},
    {"# a comment\n\nteleport T 0 0", 3, "teleport", "unknown command"},
    // Options: only the lines that take one, each once, with a name.
    {"box B stone 0 0 0 1 1 1 next=Ring_B", 1, "box", "unknown option next=Ring_B"},
    {"ring Ring_A 0 0 next=Ring_B next=Ring_C", 1, "ring", "option given twice: next=Ring_C"},
    {"ring Ring_A 0 0 =Ring_B", 1, "ring", "an option without a name"},
    {"guard SwordGuard G 0 0 0 post health=0", 1, "guard", "health is a whole number from 1 to 100000"},
    {"guard SwordGuard G 0 0 0 post health=12.5", 1, "guard", "health is a whole number"},
    {"guard SwordGuard G 0 0 0 post speed=2", 1, "guard", "unknown option speed=2"},
    // Each family's own rules.
    {"canal C -20 -4 20 4 x", 1, "canal", "not a number: x"},
    {"ring Ring_A 0 0 crown", 1, "ring", "a ring looks like ring, key, documents, chest or book"},
    {"ring Gate 0 0", 1, "ring", "contains \"Ring\""},
    {"route R 0 0 1 1 2", 1, "route", "way points come in pairs"},
    {"priest P 0 0 0", 1, "priest", "at least one way point"},
    {"stands S stone 0 0 16 2.5 0 90", 1, "stands", "not a whole number: 2.5"},
    {"stands S stone 0 0 16 1 0 90\ncrowd C S many", 2, "crowd", "not a whole number: many"},
    {"royalbox R 0 18 0 high", 1, "royalbox", "not a number: high"},
};

TEST(BadLines, every_family_names_the_line_its_word_and_what_is_wrong) {
    for (const BadLine& bad : kBadLines) {
        SCOPED_TRACE(bad.text);
        try {
            levelgen_test::BuildTestLevel(bad.text);
            ADD_FAILURE() << "built";
        } catch (const levelgen::LineError& e) {
            EXPECT_EQ(e.line(), bad.line);
            EXPECT_EQ(e.word(), bad.word);
            EXPECT_NE(e.why().find(bad.why), std::string::npos) << e.why();
            EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(bad.line) + ": ", 0), 0u)
                << e.what();
        }
    }
}

}  // namespace bad_lines_test
