// The final challenge and the dungeon challenges in the real game-play scene: what level 9
// holds, the waves held while the camera flies and let loose on the frame it ends, a wave not
// won while one guard stands, and the castle ring that also wins a challenge.
#include <string>
#include <vector>

#include "civilians/civillion_ai.h"
#include "cutscenes/cut_scene_fixture.h"
#include "enemies/enemy_ai.h"
#include "level/enemy_wave_controller.h"
#include "platform/anim/clip_player.h"
#include "platform/nav/nav_mesh_system.h"

namespace nb::test {
namespace {

using GS = GameConstants::GameState;

class WaveLevel : public CutSceneTest {
  protected:
    EnemyWaveController* Wave() {
        GameObject* root = engine->Find("WaveRoot");
        return root ? root->GetComponent<EnemyWaveController>() : nullptr;
    }
    std::vector<GameObject*> Group(const char* name) {
        std::vector<GameObject*> out;
        for (Transform* g : loader->spawnedLevel->transform().children())
            if (g->gameObject().name() == name)
                for (Transform* c : g->children()) out.push_back(&c->gameObject());
        return out;
    }
};

TEST_F(WaveLevel, the_final_challenge_holds_its_wave_in_order_a_cheering_crowd_and_reachable_supplies) {
    Start(9);
    WithoutCutScenes();
    Run(4);
    ASSERT_EQ(loader->spawnedIndex, 9) << "level 9 has its own template";
    EnemyWaveController* wave = Wave();
    ASSERT_NE(wave, nullptr);
    std::vector<std::string> order;
    for (const auto& g : wave->enemies) {
        ASSERT_NE(g.Get(), nullptr);
        order.push_back(g->gameObject().name());
    }
    const std::vector<std::string> expected = {"SwordGuard_1", "SwordGuard_2", "SwordGuard_3", "SwordGuard_4",
                                               "SwordGuard_5", "SwordGuard_6", "Gladiator_1",  "Gladiator_2",
                                               "Gladiator_3",  "King"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(wave->enemies.back()->totalHealth, 300) << "the king";
    EXPECT_EQ(engine->FindGameObjectsWithTag("Enemy").size(), expected.size()) << "no guard outside the wave";
    EXPECT_TRUE(Group("Rings").empty());
    EXPECT_EQ(engine->Find("Civillions"), nullptr);
    EXPECT_TRUE(engine->FindGameObjectsWithTag("Civillion").empty());

    // The crowd: dozens of bystanders, every one cheering.
    const auto crowd = Group("Crowd");
    EXPECT_GE(crowd.size(), 36u);
    for (GameObject* b : crowd) {
        ASSERT_NE(b->GetComponent<ChangeCivillionAnimations>(), nullptr) << b->name();
        const ClipPlayer* clips = b->GetComponent<ClipPlayer>();
        ASSERT_NE(clips, nullptr);
        EXPECT_TRUE(clips->IsPlaying("Victory") || clips->IsPlaying("Clapping")) << b->name();
    }

    // Two of each supply, each reached over the navmesh from the start.
    int arrows = 0, stars = 0;
    auto& nav = NavMeshSystem::Of(engine->activeScene());
    for (GameObject* p : Group("Pickups")) {
        arrows += p->name().find("Arrows") != std::string::npos;
        stars += p->name().find("Surrikens") != std::string::npos;
        std::vector<Vec3> path;
        ASSERT_TRUE(nav.CalculatePath(hero->transform().position(), p->transform().position(), path));
        ASSERT_FALSE(path.empty());
        EXPECT_LT(Distance(path.back(), p->transform().position()), 1.0f) << p->name();
    }
    EXPECT_EQ(arrows, 2);
    EXPECT_EQ(stars, 2);
}

TEST_F(WaveLevel, the_waves_wait_while_the_camera_flies_and_start_on_the_frame_it_ends) {
    struct Case {
        int level, dungeon;
        const std::string& caption;
    };
    const Case cases[] = {
        {9, -1, GameConstants::cutSceneTexts[9][0]},
        {0, 0, GameConstants::cutSceneDungeonTexts[0]},
        {0, 1, GameConstants::cutSceneDungeonTexts[0]},
        {0, 2, GameConstants::cutSceneDungeonTexts[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dungeon >= 0 ? "challenge " + std::to_string(c.dungeon) : "level 9");
        TearDown();
        SetUp();
        StartLevel(c.level, c.dungeon);
        EnemyWaveController* wave = Wave();
        ASSERT_NE(wave, nullptr);
        // The challenges open with level 0's intro, then their own objective.
        ASSERT_TRUE(Until([&] { return !Caption().empty(); }, 6));
        RunTo(clock + 3);
        const std::string& intro0 = intro->cutSceneTexts[c.dungeon >= 0 ? 0 : 9][0];
        EXPECT_EQ(Caption(), intro0.substr(0, Caption().size()));
        SkipIntro();
        const std::string objective = hud->objectiveTxt->text;
        EXPECT_EQ(objective, c.dungeon >= 0 ? GameConstants::dungeonTxts[static_cast<std::size_t>(c.dungeon)]
                                            : GameConstants::objectiveTexts[9]);
        CloseObjective();
        Step();
        ASSERT_TRUE(Flying());
        RunTo(clock + 2.0f + 0.1f * 8);
        EXPECT_EQ(Message(), c.caption.substr(0, Message().size()));
        EXPECT_GE(Message().size(), 6u);
        // Held while the camera flies: nobody let loose yet. The challenges after the first,
        // whose fly-through is the same, end it with the skip button.
        if (c.dungeon >= 1) {
            ASSERT_FALSE(wave->isTracking());
            TapHud("MessageLayer/SkipButton");
            EXPECT_FALSE(Flying());
        }
        while (Flying()) {
            ASSERT_FALSE(wave->isTracking());
            for (const auto& g : wave->enemies) ASSERT_FALSE(g->isAlwaysTracking) << g->gameObject().name();
            Step();
            ASSERT_LT(clock, 60) << "the fly-through ends";
        }
        EXPECT_TRUE(wave->isTracking()) << "started on the frame the fly-through ended";
        EXPECT_TRUE(wave->enemies.front()->isAlwaysTracking);
        EXPECT_FALSE(wave->enemies[1]->isAlwaysTracking) << "one guard per pass";
        EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    }
}

TEST_F(WaveLevel, a_wave_with_one_guard_standing_is_not_won) {
    Start(9);
    WithoutCutScenes();
    Frame();
    EnemyWaveController* wave = Wave();
    ASSERT_NE(wave, nullptr);
    wave->StartEnemiesTracking();
    // Everyone but a gladiator in the middle of the list falls.
    for (const auto& g : wave->enemies)
        if (g->gameObject().name() != "Gladiator_2") g->GotHit(100000, false, false);
    Run(15);  // several passes
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    EXPECT_EQ(wave->enemyDiedCounter, static_cast<int>(wave->enemies.size()) - 1);
    engine->Find("Gladiator_2")->GetComponent<EnemyAI>()->GotHit(100000, false, false);
    EXPECT_TRUE(RunUntil([] { return GameConstants::currentGameState == GS::LevelCompleted; }, 10));
}

TEST_F(WaveLevel, the_castle_ring_also_wins_a_challenge_and_unlocks_nothing) {
    Start(0, 1);
    WithoutCutScenes();
    Frame();
    GameObject* ring = engine->Find("Ring_Goal");
    ASSERT_NE(ring, nullptr);
    Body().SetPosition(ring->transform().position() + Vec3(0, 0.1f, 0));
    EXPECT_TRUE(RunUntil([] { return GameConstants::currentGameState == GS::LevelCompleted; }, 2));
    Run(3);  // the end sequence, which saves progress after story levels
    EXPECT_TRUE(GameConstants::isDungeonModeActivated);
    EXPECT_EQ(GameConstants::unlockedLevel, 0);
}

}  // namespace
}  // namespace nb::test
