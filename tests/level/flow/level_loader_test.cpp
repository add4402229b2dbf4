// The level loader's bad input: an unknown level number, a missing or broken template file,
// a set of start points too short. Each gets one clear log line and a playable fallback.
#include <fstream>

#include "level/flow/gameplay_fixture.h"
#include "platform/core/log.h"

using namespace nb;
using namespace nb::test;

namespace {

/// The game's assets with a levels folder of this test's own: level 0 as shipped, level 1
/// broken, level 2 missing.
class LevelLoaderInput : public GamePlayTest {
  protected:
    std::filesystem::path assets = dir / "assets";

    void SetUp() override {
        GamePlayTest::SetUp();
        const std::filesystem::path real =
            std::filesystem::absolute(std::getenv("NB_ASSETS") ? std::getenv("NB_ASSETS") : "assets");
        // Hard links: the asset loader refuses symbolic links that lead out of its folder.
        std::filesystem::copy(
            real, assets,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
        for (const auto& e : std::filesystem::directory_iterator(assets / "levels"))
            if (e.path().filename() != "Level_0.json") std::filesystem::remove(e.path());
        std::ofstream(assets / "levels" / "Level_1.json")
            << R"({"objects": [{"name": "Level_1", "children": [)";
    }
    void StartWithOwnAssets(int level) {
        AppOptions o;
        o.headless = true;
        o.assets = assets.string();
        o.level = level;
        engine = CreateEngine(o, GameHooksForNightblade(), PrefsPath());
        ASSERT_EQ(DirectStartScene(o, *AppContext::Of(*engine)), "GamePlay");
        ASSERT_TRUE(engine->LoadSceneNow("GamePlay"));
        Bind();
    }
};

TEST_F(LevelLoaderInput, a_level_that_cannot_be_spawned_falls_back_to_level_0_with_a_log_line) {
    struct Case {
        int level;
        const char* says;
    };
    for (const Case c : {Case{1, "Level_1"}, Case{2, "Level_2"}, Case{42, "no template for level 42"}}) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        LogCapture log;
        StartWithOwnAssets(c.level);
        ASSERT_NE(loader, nullptr);
        EXPECT_TRUE(log.Contains(c.says));
        EXPECT_TRUE(log.Contains("starting level 0 instead"));
        EXPECT_EQ(loader->spawnedIndex, 0);
        ASSERT_TRUE(loader->spawnedLevel);
        EXPECT_EQ(loader->spawnedLevel->name(), "Level_0");
        EXPECT_EQ(hero->transform().localPosition(),
                  engine->Find("PlayerStartPoints")->transform().GetChild(0)->localPosition());
        Run(0.5f);
        EXPECT_EQ(GameConstants::currentGameState, GameConstants::GameState::GamePlay)
            << "and the game goes on";
    }
}

TEST_F(LevelLoaderInput, with_no_level_at_all_the_game_returns_to_the_menu) {
    std::filesystem::remove(assets / "levels" / "Level_0.json");
    LogCapture log;
    StartWithOwnAssets(0);
    EXPECT_TRUE(log.Contains("no level could be spawned"));
    ASSERT_TRUE(RunUntil([&] { return SceneName() == "MainMenu"; }, 5));
    EXPECT_FALSE(GameConstants::isDungeonModeActivated);
}

}  // namespace
