// `nightblade --bot`: refused without a level, and a short run that cannot finish in its
// frames ends non-zero with the bot's verdict as its last line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_constants.h"
#include "game_setup.h"

namespace {

int RunGame(std::vector<const char*> args) {
    args.insert(args.begin(), "nightblade");
    return nb::AppMain(static_cast<int>(args.size()), args.data(), GameHooksForNightblade());
}

TEST(BotCli, needs_a_level_and_reports_a_timeout_as_its_last_line) {
    const auto home = std::filesystem::temp_directory_path() / ("nb-bot-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    EXPECT_EQ(RunGame({"--headless", "--bot"}), 2);

    testing::internal::CaptureStdout();
    const int code = RunGame({"--headless", "--bot", "--level", "1", "--frames", "90"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1) << out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    const std::string last = out.substr(out.rfind('\n') + 1);
    EXPECT_EQ(last.rfind("bot: level 1 timed out", 0), 0u) << last;
    GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    GameConstants::currentScene = GameConstants::MAIN_SCREEN;
    std::filesystem::remove_all(home);
}

// A bot's run is recorded like any other; played back with the bot again, every frame's
// world matches the recording (exit 3 would mean it drifted).
TEST(BotCli, a_recorded_bot_run_replays_frame_for_frame) {
    const auto home =
        std::filesystem::temp_directory_path() / ("nb-bot-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const std::string file = (home / "bot.replay").string();
    const auto reset = [] {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::currentScene = GameConstants::MAIN_SCREEN;
        GameConstants::unlockedLevel = 0;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunGame({"--headless", "--bot", "--level", "4", "--frames", "900", "--record", file.c_str()}),
              1);
    reset();
    EXPECT_EQ(RunGame({"--headless", "--bot", "--level", "4", "--frames", "900", "--replay", file.c_str()}),
              1)
        << "a timeout, not a drift (3)";
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bot: level 4 timed out"), std::string::npos) << out;
    reset();
    std::filesystem::remove_all(home);
}

}  // namespace
