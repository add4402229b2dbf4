// A level from start to end in the real game-play scene: start, failure, completion and the
// saved unlock, pause and resume, the back key, and every way of leaving through "Loading".
#include "core/level_end.h"
#include "level/ad_announcements.h"
#include "level/flow/gameplay_fixture.h"
#include "level/level_progress.h"
#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

using namespace nb;
using namespace nb::test;
using GS = GameConstants::GameState;
using M = HUD::GP_Menus;

namespace {

// Plays whole levels in the headless engine and checks what each transition leaves behind: game
// state, dialogs, clock speed, music, announcements and the unlock. Tests reach an end through
// `RequestLevelState`, by hurting the hero or by writing the shared state, step frames until the
// dialog shows, then tap its buttons and follow the scene change with `ArriveIn`. The unlock is
// kept in the test's own preferences file, so `StoreUnlock` has to come before `Start`. Tests that
// loop over cases call `TearDown` and `SetUp` themselves to begin each case afresh.
class LevelFlow : public GamePlayTest {
  protected:
    // A running total, or 0 when the service is not registered. Tests take a reading first and
    // compare against `before + 1`, so announcements made earlier in the level do not matter.
    int Announced() {
        const auto* ads = engine->services().Get<AdAnnouncements>();
        return ads ? ads->announced : 0;
    }
    // Opens a second store on the same file, so it sees what was really saved and not what the
    // running game holds in memory. The default of -1 tells "never saved" apart from a saved level
    // 0.
    int StoredUnlock() {
        Prefs store(PrefsPath());
        return store.GetInt(level_progress::kUnlockedLevel, -1);
    }
    void StoreUnlock(int level) {
        Prefs store(PrefsPath());
        store.SetInt(level_progress::kUnlockedLevel, level);
        ASSERT_TRUE(store.Save());
    }
    /// The goal is met, as a ring or the last wave reports it, and the end dialog is up.
    void Complete() {
        Frame();  // the level has started
        ASSERT_TRUE(RequestLevelState(GS::LevelCompleted));
        ASSERT_TRUE(RunUntil([&] { return DialogShown(M::LevelCompleted); }, 3));
    }
    // Reports the failure by request and leaves the hero alive; his death has its own test. The
    // three-second limit leaves room for the two real seconds that pass before the dialog opens.
    void Fail() {
        Frame();
        ASSERT_TRUE(RequestLevelState(GS::LevelFailed));
        ASSERT_TRUE(RunUntil([&] { return DialogShown(M::LevelFaided); }, 3));
    }
    /// Whether the menu opened on its level-selection panel (what Home asks for).
    bool LevelPanelShown() {
        // The search includes inactive objects, so a closed panel is still found and its own
        // active flag gives the answer.
        GameObject* panel = engine->activeScene().FindIncludingInactive("Canvas/LevelSelectionPanel");
        return panel && panel->activeSelf();
    }
    /// Waits for the loading scene and then for `scene` to replace it.
    void ArriveIn(const std::string& scene) {
        // Loading has to be seen first: a restart goes from "GamePlay" to "GamePlay", so waiting
        // for the target name alone would succeed at once, in the scene being left.
        ASSERT_TRUE(RunUntil([&] { return SceneName() == "Loading"; }, 2))
            << "leaving passes through Loading";
        ASSERT_TRUE(RunUntil([&] { return SceneName() == scene; }, 5)) << "then opens " << scene;
        // The fixture's pointers still refer to the scene just left, so they are looked up again
        // before a test uses them.
        Bind();
        Frame();
    }
};

TEST_F(LevelFlow, level_starts_in_play_with_its_template_spawned_and_the_hero_at_its_start_point) {
    // Leftovers as an earlier level might leave them; the checks at the end of this test expect
    // the level start to have cleared all three.
    GameConstants::EnemyDiedCounter = 4;
    GameConstants::EnemyDiedByArrowCounter = 2;
    GameConstants::isTrackedByEnemy = true;
    Start(0);
    ASSERT_NE(loader, nullptr);
    // Before any first frame the level is there, the navmesh baked, the hero placed.
    ASSERT_TRUE(loader->spawnedLevel);
    EXPECT_EQ(loader->spawnedLevel->name(), "Level_0");
    EXPECT_EQ(loader->spawnedLevel->transform().position(), Vec3(0));
    EXPECT_TRUE(NavMeshSystem::Of(engine->activeScene()).HasNavMesh());
    Transform* start = engine->Find("PlayerStartPoints")->transform().GetChild(0);
    EXPECT_EQ(hero->transform().localPosition(), start->localPosition());
    EXPECT_NEAR(
        glm::length(engine->Find("MainCamera")->transform().localEulerAngles() - start->localEulerAngles()),
        0, 1e-3f);
    for (const char* name :
         {"Ring_Goal", "WaveRoot", "GateKeeper_1", "Captain", "Gladiator_2", "Arrows_Pickup"})
        EXPECT_NE(engine->Find(name), nullptr) << name;

    Frame();
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    EXPECT_EQ(engine->clock().timeScale, 1);
    EXPECT_EQ(hud->currentMeue, M::LevelObjective) << "no dialog yet: the cut scenes open the objective";
    EXPECT_FALSE(hud->transform().GetChild(1)->gameObject().activeSelf());
    EXPECT_TRUE(ControlsShown());
    EXPECT_EQ(GameConstants::EnemyDiedCounter, 0);
    EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 0);
    EXPECT_FALSE(GameConstants::isTrackedByEnemy);
    EXPECT_EQ(engine->FindGameObjectsWithTag("Enemy").size(), 9u)
        << "gate keepers, patrols, captain, gladiators";
}

TEST_F(LevelFlow, failure_shows_its_dialog_two_real_seconds_later_with_its_music) {
    Start(0);
    Run(0.5f);
    const int before = Announced();
    // A blow that takes the last of his health: the hero dies and reports the failure.
    hero->GotHit(hero->currentHealth);
    ASSERT_TRUE(hero->isDied);
    ASSERT_EQ(GameConstants::currentGameState, GS::LevelFailed);
    Frame();
    EXPECT_EQ(engine->clock().timeScale, 0.5f);
    EXPECT_FALSE(ControlsShown());
    EXPECT_FALSE(hero->IsEnabled());
    EXPECT_TRUE(Body().isKinematic());
    EXPECT_EQ(Announced(), before + 1);
    // With the frame above, 115 frames or about 1.92 real seconds have passed, but under 1 s of
    // game time at half speed. The 0.2 s that follow cross the two-second mark, so the dialog can
    // only be on time if the delay ignores the time scale.
    Run(1.9f);
    EXPECT_FALSE(DialogShown(M::LevelFaided)) << "still the slow-motion end";
    EXPECT_EQ(engine->clock().timeScale, 0.5f);
    Run(0.2f);
    EXPECT_TRUE(DialogShown(M::LevelFaided));
    EXPECT_EQ(engine->clock().timeScale, 1);
    EXPECT_TRUE(MusicIs(Sound().levelFailMusic));
    EXPECT_FALSE(DialogShown(M::LevelCompleted));
    EXPECT_EQ(StoredUnlock(), -1) << "a failure saves nothing";
}

TEST_F(LevelFlow, completion_raises_and_saves_the_unlock_once_even_when_the_state_is_written_twice) {
    StoreUnlock(3);
    Start(3);
    ASSERT_EQ(GameConstants::unlockedLevel, 3);
    Run(0.3f);
    const int before = Announced();
    ASSERT_TRUE(RequestLevelState(GS::LevelCompleted));
    Frame();
    // A second writer reports the same goal on the next frame.
    GameConstants::currentGameState = GS::LevelCompleted;
    // This write goes around `RequestLevelState`, so the HUD itself has to notice that the
    // completion was already handled. The announcement count further down would rise by two if it
    // were handled again.
    Frame();
    EXPECT_EQ(GameConstants::unlockedLevel, 4);
    EXPECT_EQ(StoredUnlock(), 4) << "saved at once, before the dialog";
    ASSERT_TRUE(RunUntil([&] { return DialogShown(M::LevelCompleted); }, 3));
    Run(1);
    EXPECT_EQ(GameConstants::unlockedLevel, 4);
    EXPECT_EQ(StoredUnlock(), 4);
    EXPECT_EQ(Announced(), before + 1);
    EXPECT_TRUE(MusicIs(Sound().levelSuccessMusic));
    EXPECT_TRUE(hud->nextLevelBtn->interactable);
}

TEST_F(LevelFlow, completing_changes_the_unlock_only_for_the_highest_story_level) {
    struct Case {
        int level, unlocked, dungeon, expectUnlocked;
        bool nextInteractable;
    };
    const Case cases[] = {
        {5, 5, -1, 6, true},   // the newest level unlocks the next
        {2, 7, -1, 7, true},   // replaying an old level changes nothing
        {8, 8, -1, 8, false},  // the last level of the flow unlocks nothing more
        {0, 2, 1, 2, true},    // a dungeon challenge never unlocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The framework has already called `SetUp` and will call `TearDown` after the last case,
        // so this order keeps the calls paired. `TearDown` deletes the directory, and with it the
        // previous case's saved unlock.
        TearDown();
        SetUp();
        StoreUnlock(c.unlocked);
        Start(c.level, c.dungeon);
        Complete();
        EXPECT_EQ(GameConstants::unlockedLevel, c.expectUnlocked);
        EXPECT_EQ(StoredUnlock(), c.expectUnlocked);
        EXPECT_EQ(hud->nextLevelBtn->interactable, c.nextInteractable);
    }
}

TEST_F(LevelFlow, the_first_end_state_wins) {
    for (const bool failedFirst : {true, false}) {
        SCOPED_TRACE(failedFirst ? "failed, then completed" : "completed, then failed");
        TearDown();
        SetUp();
        Start(2);
        Run(0.3f);
        ASSERT_TRUE(RequestLevelState(failedFirst ? GS::LevelFailed : GS::LevelCompleted));
        Frame();
        // A later writer that reports the other end, through the request or around it.
        EXPECT_FALSE(RequestLevelState(failedFirst ? GS::LevelCompleted : GS::LevelFailed));
        GameConstants::currentGameState = failedFirst ? GS::LevelCompleted : GS::LevelFailed;
        // Longer than the two-second delay, so a dialog for the later state would have had time to
        // open as well.
        Run(3);
        EXPECT_EQ(DialogShown(M::LevelFaided), failedFirst);
        EXPECT_EQ(DialogShown(M::LevelCompleted), !failedFirst);
        // The direct write above did change the shared state, so this also shows that the first
        // end state is put back.
        EXPECT_EQ(GameConstants::currentGameState, failedFirst ? GS::LevelFailed : GS::LevelCompleted);
        // With an empty store the unlock begins at 0. Completing level 2 lifts it to 2 + 1 = 3, in
        // memory and on disk; failing leaves 0 in memory and nothing stored, which reads as -1.
        EXPECT_EQ(GameConstants::unlockedLevel, failedFirst ? 0 : 3) << "a failed level saves no unlock";
        EXPECT_EQ(StoredUnlock(), failedFirst ? -1 : 3);
    }
}

TEST_F(LevelFlow, pause_freezes_the_body_and_resume_gives_back_the_flag_it_had) {
    for (const bool hanging : {false, true}) {
        SCOPED_TRACE(hanging ? "hanging on a ledge" : "on the ground");
        TearDown();
        SetUp();
        Start(0);
        WithoutCutScenes();
        Run(1);
        // A climbing hero's body is kinematic while he hangs.
        Body().SetIsKinematic(hanging);
        const int before = Announced();
        Tap("ControlsLayer/PauseButton");
        EXPECT_EQ(GameConstants::currentGameState, GS::LevelPaused);
        EXPECT_TRUE(DialogShown(M::LevelPaused));
        EXPECT_FALSE(ControlsShown());
        EXPECT_TRUE(Body().isKinematic());
        EXPECT_EQ(Announced(), before + 1);
        EXPECT_EQ(engine->clock().timeScale, 1) << "pausing does not stop the clock";
        const Vec3 at = hero->transform().position();
        // The clock keeps running while paused, so only the frozen body and the disabled controls
        // can hold him still during this second of input.
        Key(KeyCode::W, true);
        Run(1);
        Key(KeyCode::W, false);
        EXPECT_LT(glm::length(hero->transform().position() - at), 0.01f);
        Tap("DialogLayer/PauseDialog/ResumeButton");
        EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
        EXPECT_EQ(hud->currentMeue, M::GamePlayHUD);
        EXPECT_FALSE(hud->transform().GetChild(1)->gameObject().activeSelf());
        EXPECT_TRUE(ControlsShown());
        // Both starting values are needed: a resume that simply cleared the flag would pass on the
        // ground, yet drop a hero who was hanging on a ledge.
        EXPECT_EQ(Body().isKinematic(), hanging);
        EXPECT_TRUE(MusicIs(Sound().gamePlayMusic));
    }
    // Back on the ground after resuming, the same input walks him.
    Body().SetIsKinematic(false);
    // The counterpart to the check while paused: without proof that W moves him here, his standing
    // still there would show nothing. The last pass ended with the hanging case, which is why the
    // flag was cleared first.
    const Vec3 at = hero->transform().position();
    Key(KeyCode::W, true);
    Run(1);
    Key(KeyCode::W, false);
    EXPECT_GT(glm::length(hero->transform().position() - at), 0.5f);
}

TEST_F(LevelFlow, back_key_pauses_and_resumes_once_per_press_and_leaves_a_finished_level) {
    Start(0);
    Run(0.5f);
    Key(KeyCode::Escape, true);
    // That is 18 frames with the key down. If every frame counted as a press, the even number of
    // toggles would end back in play and the next check would fail.
    Run(0.3f);  // held: acts once
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelPaused);
    Key(KeyCode::Escape, false);
    // A frame with the key up separates this press from the next, which must count as a new one.
    Frame();
    Press(KeyCode::Escape);
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    EXPECT_FALSE(DialogShown(M::LevelPaused));

    // The objective dialog (as a ring asks for it) closes on back and flips the map view.
    ASSERT_TRUE(RequestLevelState(GS::LevelObjective));
    Frame();
    ASSERT_TRUE(DialogShown(M::LevelObjective));
    EXPECT_EQ(hud->objectiveTxt->text, GameConstants::objectiveTexts[0]);
    const bool map = hud->isMapCamVisible;
    Press(KeyCode::Escape);
    EXPECT_FALSE(DialogShown(M::LevelObjective));
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    EXPECT_NE(hud->isMapCamVisible, map);

    Fail();
    Press(KeyCode::Escape);
    ArriveIn("MainMenu");
    EXPECT_TRUE(LevelPanelShown()) << "back on a finished level goes home";
}

TEST_F(LevelFlow, leaving_passes_through_loading_to_the_right_scene_and_level) {
    enum class From { Pause, Complete, Fail };
    struct Case {
        const char* what;
        int level, dungeon;
        From from;
        const char* button;
        const char* scene;
        int expectLevel;
        bool expectLevelMenu;
    };
    // Challenges lead back into the story: number 1 is the one accepted after level 4, so
    // restarting it after a failure opens level 4, and going on from number 2 opens level 8.
    // Dungeon mode is off again in both cases.
    const Case cases[] = {
        {"restart from pause", 0, -1, From::Pause, "PauseDialog/RestartButton", "GamePlay", 0, false},
        {"next level", 0, -1, From::Complete, "LevelCompletedDialog/NextButton", "GamePlay", 1, false},
        {"restart a failed dungeon 1", 0, 1, From::Fail, "LevelFailedDialog/RestartButton", "GamePlay", 4,
         false},
        {"next after dungeon 2", 0, 2, From::Complete, "LevelCompletedDialog/NextButton", "GamePlay", 8,
         false},
        {"home", 3, -1, From::Fail, "LevelFailedDialog/HomeButton", "MainMenu", 3, true},
        {"level selection", 3, -1, From::Pause, "PauseDialog/MenuButton", "MainMenu", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Start(c.level, c.dungeon);
        Run(0.3f);
        if (c.from == From::Pause) Tap("ControlsLayer/PauseButton");
        if (c.from == From::Complete) Complete();
        if (c.from == From::Fail) Fail();
        Tap(std::string("DialogLayer/") + c.button);
        ArriveIn(c.scene);
        EXPECT_EQ(GameConstants::currentLevel, c.expectLevel);
        EXPECT_FALSE(GameConstants::isDungeonModeActivated);
        if (std::string(c.scene) == "MainMenu") {
            // Home and the pause menu's button both open the main menu; only Home asks for the
            // level-selection panel, so this flag is what tells them apart.
            EXPECT_EQ(LevelPanelShown(), c.expectLevelMenu);
            continue;
        }
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay) << "a fresh level in play";
        // Several cases arrive here from a finished level, so a flag carried over would make the
        // new level look already ended.
        EXPECT_FALSE(hud->isLevelCompleted || hud->isLevelFailed);
    }
}

TEST_F(LevelFlow, the_challenge_is_offered_after_story_levels_1_4_and_7_only) {
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        Start(level);
        Complete();
        // Every third level starting at 1; the loop covers all nine so that an offer after a wrong
        // level is caught too.
        EXPECT_EQ(DialogShown(M::Challenge), level == 1 || level == 4 || level == 7);
    }
    // Nor after a challenge itself.
    TearDown();
    SetUp();
    Start(0, 1);
    Complete();
    EXPECT_FALSE(DialogShown(M::Challenge));
}

TEST_F(LevelFlow, accepting_the_challenge_plays_it_in_the_first_template_and_rejecting_closes_it) {
    Start(4);
    Complete();
    ASSERT_TRUE(DialogShown(M::Challenge));
    Tap("DialogLayer/ChallengeDialog/RejectButton");
    EXPECT_FALSE(DialogShown(M::Challenge));
    EXPECT_TRUE(DialogShown(M::LevelCompleted)) << "the completion dialog stays";

    TearDown();
    SetUp();
    Start(4);
    Complete();
    Tap("DialogLayer/ChallengeDialog/AcceptButton");
    ArriveIn("GamePlay");
    EXPECT_TRUE(GameConstants::isDungeonModeActivated);
    // The offer after level 4 is challenge 1, while the level number drops to 0 because the
    // challenge is played in template 0. The objective therefore has to be picked by the challenge
    // number, as checked below.
    EXPECT_EQ(GameConstants::currentDungeonLevel, 1);
    EXPECT_EQ(GameConstants::currentLevel, 0);
    EXPECT_EQ(loader->spawnedIndex, 0);
    // Its objective is the challenge's own.
    ASSERT_TRUE(RequestLevelState(GS::LevelObjective));
    Frame();
    EXPECT_EQ(hud->objectiveTxt->text, GameConstants::dungeonTxts[1]);
}

TEST_F(LevelFlow, rate_us_follows_even_levels_until_the_player_has_rated) {
    for (const int level : {3, 4, 2}) {  // 2 last: no challenge offer over the prompt
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        Start(level);
        Complete();
        // Each pass has an empty store, so nobody has rated yet and only the level number decides:
        // none after 3, a prompt after 4 and 2.
        EXPECT_EQ(DialogShown(M::RateUs), level % 2 == 0);
    }
    Tap("DialogLayer/RateUsDialog/RateButton");
    EXPECT_TRUE(DialogShown(M::RateUs)) << "the prompt stays open";
    // Read through a separate store while the game is still running, so the rating is saved on the
    // tap and not only when the game closes.
    EXPECT_EQ(Prefs(PrefsPath()).GetInt(level_progress::kRateUs), 1);
    Tap("DialogLayer/RateUsDialog/LaterButton");
    EXPECT_FALSE(DialogShown(M::RateUs));

    // Same store, a later level: never again.
    engine.reset();
    // `TearDown` would delete the directory and the saved rating with it, so only the engine and
    // the shared constants are reset, as in a new launch by the same player.
    ResetGameConstants();
    // An even level, which would bring up the prompt if the rating had not been saved.
    Start(6);
    Complete();
    EXPECT_FALSE(DialogShown(M::RateUs));
}

}  // namespace
