// `nightblade --level N` and `--dungeon K` through the real entry point, headless: they start
// straight in the game-play scene with the shared state set for that level; bad numbers are
// refused before anything starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/game_constants.h"
#include "game_setup.h"

using namespace nb;

namespace {

// Runs the app's real entry point inside the test process and reads the outcome from its exit code
// and from the GameConstants statics. Those statics outlive a run, so they are put back before and
// after each test and between runs in one test. The data and config folders point at a temporary
// home named after the process id, which keeps concurrent test processes apart.
class DirectStart : public ::testing::Test {
  protected:
    std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("nb-direct-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(home);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        Reset();
    }
    void TearDown() override {
        Reset();
        std::filesystem::remove_all(home);
    }
    static void Reset() {
        // Starting from the main screen lets a later "GamePlay" show that the run itself changed
        // the scene.
        GameConstants::currentScene = GameConstants::MAIN_SCREEN;
        GameConstants::currentLevel = 0;
        GameConstants::isDungeonModeActivated = false;
        GameConstants::currentDungeonLevel = 0;
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    }
    // Takes the list by value, so putting the program name in as argv[0] leaves the caller's list
    // unshifted.
    static int Run(std::vector<const char*> args) {
        args.insert(args.begin(), "nightblade");
        return AppMain(static_cast<int>(args.size()), args.data(), GameHooksForNightblade());
    }
};

TEST_F(DirectStart, level_and_dungeon_start_in_the_game_play_scene) {
    ASSERT_EQ(Run({"--headless", "--frames", "20", "--level", "0"}), 0);
    EXPECT_EQ(GameConstants::currentScene, "GamePlay");
    EXPECT_EQ(GameConstants::currentLevel, 0);
    EXPECT_FALSE(GameConstants::isDungeonModeActivated);

    // Without this, level and dungeon values from the run above would carry over into the next
    // checks.
    Reset();
    ASSERT_EQ(Run({"--headless", "--frames", "20", "--dungeon", "2"}), 0);
    EXPECT_TRUE(GameConstants::isDungeonModeActivated);
    EXPECT_EQ(GameConstants::currentDungeonLevel, 2);
    EXPECT_EQ(GameConstants::currentLevel, 0) << "every challenge is played in the first template";

    // A story level past the first few starts straight too.
    Reset();
    ASSERT_EQ(Run({"--headless", "--frames", "20", "--level", "7"}), 0);
    EXPECT_EQ(GameConstants::currentLevel, 7);
}

TEST_F(DirectStart, bad_numbers_are_refused_with_the_usage) {
    // The first entry spells out its type so that the element type of the braced list can be
    // deduced.
    for (std::vector<const char*> args : {std::vector<const char*>{"--level", "two"},
                                          {"--level", "-1"},
                                          {"--dungeon"},
                                          {"--dungeon", "1.5"}}) {
        // With the flag in front, args[1] is the option under test: {"--headless", "--level",
        // "two"} reports "--level" on failure.
        args.insert(args.begin(), "--headless");
        EXPECT_EQ(Run(args), 2) << args[1];
    }
}

}  // namespace
