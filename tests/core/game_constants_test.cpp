/*
 * Pins the game's global state, constants and text tables, and checks how LoadSettings turns the
 * "links" section of the settings into four link strings. The state is static and shared, and
 * LoadSettings overwrites it without these tests putting it back, so a check of starting values
 * needs a process in which nothing has loaded or written yet. The tests with well-formed links go
 * through an in-memory JSON object and through the shipped settings file. The parameterised test
 * at the end feeds incomplete or unusable links, and expects the compiled-in defaults plus an
 * exact number of log lines.
 */
#include "core/game_constants.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/prefs/settings.h"

namespace {

using nlohmann::json;
using GS = GameConstants::GameState;

TEST(GameConstants, StartsInTheDesignedState) {
    // Read before any test writes them; each ctest case is its own process.
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    EXPECT_EQ(GameConstants::currentLevel, 0);
    EXPECT_EQ(GameConstants::unlockedLevel, 0);
    EXPECT_EQ(GameConstants::currentScene, "MainMenu");
    EXPECT_FALSE(GameConstants::isDungeonModeActivated);
    EXPECT_EQ(GameConstants::currentDungeonLevel, 0);
    EXPECT_FALSE(GameConstants::isLevelSelectionMenu);
    EXPECT_FALSE(GameConstants::isGamePlayVisited);
    EXPECT_FALSE(GameConstants::isShieldVisible);
    EXPECT_FALSE(GameConstants::isTrackedByEnemy);
    EXPECT_EQ(GameConstants::currentSword, 0);
    EXPECT_EQ(GameConstants::boostFactore, 0);
    EXPECT_EQ(GameConstants::EnemyDiedCounter, 0);
    EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 0);
    EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 0);
    EXPECT_EQ(GameConstants::CivillionDiedCounter, 0);
    // The links are usable before settings are loaded.
    EXPECT_FALSE(GameConstants::Game_PrivacyPolicy_URL.empty());
    EXPECT_FALSE(GameConstants::More_Game_URL.empty());
    // Compared with the live package name instead of a literal, because this link is the fixed
    // prefix followed by that name; the two have to agree even before LoadSettings has run.
    EXPECT_EQ(GameConstants::Rate_Us_URL, "market://details?id=" + GameConstants::Game_Package_Name);
}

TEST(GameConstants, ConstantsAndStateValues) {
    EXPECT_EQ(GameConstants::MAIN_SCREEN, "MainMenu");
    EXPECT_EQ(GameConstants::GAMEPLAY_SCREEN, "GamePlay");
    EXPECT_EQ(GameConstants::LOADING_SCREEN, "Loading");
    // Nine equals the last index of the ten-entry tables checked in the next test, not their
    // length.
    EXPECT_EQ(GameConstants::Total_Levels_In_Game, 9);
    EXPECT_EQ(GameConstants::Shield_Time, 120.0f);
    // Stored and compared as ints by the level flow.
    EXPECT_EQ(static_cast<int>(GS::GamePlay), 0);
    // Explicit numbers pin the order of the enumerators: one inserted in the middle would shift
    // those after it and change what the int comparisons mean.
    EXPECT_EQ(static_cast<int>(GS::LevelCompleted), 1);
    EXPECT_EQ(static_cast<int>(GS::LevelFailed), 2);
    EXPECT_EQ(static_cast<int>(GS::LevelPaused), 3);
    EXPECT_EQ(static_cast<int>(GS::LevelObjective), 4);
}

TEST(GameConstants, TextTablesHaveTheirSizesAndExactTexts) {
    EXPECT_EQ(GameConstants::objectiveTexts.size(), 10u);
    EXPECT_EQ(GameConstants::dungeonTxts.size(), 3u);
    EXPECT_EQ(GameConstants::cutSceneTexts.size(), 10u);
    // Row 0 holds captions 0 to 2, so id 3 is the first one outside it; the cut-scene input test
    // uses exactly that id.
    EXPECT_EQ(GameConstants::cutSceneTexts[0].size(), 3u);
    EXPECT_EQ(GameConstants::cutSceneDungeonTexts.size(), 1u);

    // The texts are compared character for character, spelling and punctuation included, so a
    // change of wording in the tables has to be made here too.
    EXPECT_EQ(GameConstants::objectiveTexts[0],
              "Kill the gate keepers and go inside the castle to find your targets!");
    EXPECT_EQ(GameConstants::objectiveTexts[4], "Kill all the Royal's guards! ");  // trailing blank kept
    EXPECT_EQ(
        GameConstants::objectiveTexts[7],
        "Kill King's personal gurads which placed on top of the building and collects the Treasure-Chest.");
    EXPECT_EQ(GameConstants::objectiveTexts[9],
              "Accept the final challenge, and kill all of guards and Gladiators.");
    EXPECT_EQ(GameConstants::dungeonTxts[1], "The best way to survive is to kill all guards and Gladiators.");
    EXPECT_EQ(GameConstants::dungeonTxts[2], "The best way to survive is to kill them all.");
    EXPECT_EQ(GameConstants::cutSceneTexts[0][0],
              "You're inside the caslt now! Move ahead and find your targets.");
    EXPECT_EQ(GameConstants::cutSceneTexts[1][0],
              "Now, Use bow & arrow to kill captain guards and stay away from them.");
    EXPECT_EQ(GameConstants::cutSceneTexts[2][1],
              "Be aware! He'll catch you. So, Find another way to go up. ");
    EXPECT_EQ(GameConstants::cutSceneTexts[3][1], "");
    EXPECT_EQ(GameConstants::cutSceneTexts[5][0], "");
    EXPECT_EQ(GameConstants::cutSceneTexts[9][0],
              "Kill all of them and get the treasure chest. Best of Luck!");
    EXPECT_EQ(GameConstants::cutSceneDungeonTexts[0], "Kill all of them and get free coins. Best of Luck!");
}

TEST(GameConstants, LoadSettingsFillsTheFourLinks) {
    // Three keys go in and four links come out: the rating link has no key of its own.
    const nb::Settings settings(
        json{{"links",
              {{"Game_PrivacyPolicy_URL", "https://privacy.example/p"},
               {"Game_Package_Name", "com.example.ninja_2"},
               {"More_Game_URL", "https://store.example/store/apps/developer?id=X"}}}});
    GameConstants::LoadSettings(settings);
    EXPECT_EQ(GameConstants::Game_PrivacyPolicy_URL, "https://privacy.example/p");
    EXPECT_EQ(GameConstants::Game_Package_Name, "com.example.ninja_2");
    EXPECT_EQ(GameConstants::More_Game_URL, "https://store.example/store/apps/developer?id=X");
    // Derived from the package name just loaded: "com.example.ninja_2" passes the name check with
    // its digit and underscore and is appended unchanged after "id=".
    EXPECT_EQ(GameConstants::Rate_Us_URL, "market://details?id=com.example.ninja_2");
}

TEST(GameConstants, ShippedSettingsMatchTheCompiledInFallbacks) {
    // NB_ASSETS, when set, points the test at another asset folder; otherwise the path compiled in
    // as NB_SOURCE_ASSETS is used.
    const char* env = std::getenv("NB_ASSETS");
    const std::filesystem::path assets = env ? env : NB_SOURCE_ASSETS;
    GameConstants::LoadSettings(nb::Settings(assets / "settings.json", {}));
    // Keeps the settings file and the compiled-in defaults in step: changing a link in only one of
    // the two places fails here.
    EXPECT_EQ(GameConstants::Game_PrivacyPolicy_URL, GameConstants::Default_Game_PrivacyPolicy_URL);
    EXPECT_EQ(GameConstants::Game_Package_Name, GameConstants::Default_Game_Package_Name);
    EXPECT_EQ(GameConstants::More_Game_URL, GameConstants::Default_More_Game_URL);
    // A literal this time, so a package name changed in both places at once is still noticed.
    EXPECT_EQ(GameConstants::Rate_Us_URL, "market://details?id=com.corvex.nightblade");
}

struct BadLinks {
    // Becomes the suffix of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char* name;
    const char* links;  // JSON for the "links" section
    // The exact number of log lines the load may write, not a minimum.
    int warnings;
};

class GameConstantsBadLinks : public ::testing::TestWithParam<BadLinks> {};

TEST_P(GameConstantsBadLinks, FallBackToTheShippedValues) {
    // A well-formed name that differs from the default. It shows that a rejected or absent key
    // assigns the default and does not just leave the previous value standing.
    GameConstants::Game_Package_Name = "left.over.from.before";
    nb::LogCapture log;
    // The links text must be valid JSON, since parse throws otherwise; the cases are wrong in
    // their content, not in their syntax.
    GameConstants::LoadSettings(nb::Settings(json{{"links", json::parse(GetParam().links)}}));
    EXPECT_EQ(GameConstants::Game_PrivacyPolicy_URL, GameConstants::Default_Game_PrivacyPolicy_URL);
    EXPECT_EQ(GameConstants::Game_Package_Name, GameConstants::Default_Game_Package_Name);
    EXPECT_EQ(GameConstants::More_Game_URL, GameConstants::Default_More_Game_URL);
    EXPECT_EQ(GameConstants::Rate_Us_URL, "market://details?id=com.corvex.nightblade");
    // Counts whatever was logged while the capture was alive, so an additional message during
    // loading would break these cases as well.
    EXPECT_EQ(static_cast<int>(log.Lines().size()), GetParam().warnings);
}

// An absent key falls back silently, while a key that is present but unusable costs one line. "{}"
// therefore gives 0, three unusable values give 3, and the package-name cases give 1 because their
// other two keys are absent. The last three cases show that characters such as '&', '/' and a
// blank are refused in a name that goes into a link.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameConstantsBadLinks,
    ::testing::Values(
        BadLinks{"Missing", "{}", 0},
        BadLinks{"Empty", R"({"Game_PrivacyPolicy_URL": "", "Game_Package_Name": "", "More_Game_URL": ""})",
                 3},
        BadLinks{"WrongTypes",
                 R"({"Game_PrivacyPolicy_URL": 1, "Game_Package_Name": [], "More_Game_URL": {}})", 3},
        BadLinks{"PackageNameWithUrlSyntax", R"({"Game_Package_Name": "com.x&id=evil"})", 1},
        BadLinks{"PackageNameWithPath", R"({"Game_Package_Name": "../com.x"})", 1},
        BadLinks{"PackageNameWithBlank", R"({"Game_Package_Name": "com.x y"})", 1}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
