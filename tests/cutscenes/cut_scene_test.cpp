// Level 0's cut scenes in the real game-play scene: the intro 2 s after the start with its
// captions typed letter by letter, the skip button, the objective after it, the camera cut
// scene that the closing objective starts, and the hero held still until control is back.
#include "audio/sound_manager.h"
#include "cutscenes/cut_scene_fixture.h"
#include "enemies/enemy_ai.h"
#include "level/cut_scene_waves.h"
#include "level/enemy_wave_controller.h"
#include "platform/core/log.h"
#include "platform/ui/rect_transform.h"

using namespace nb;
using namespace nb::test;
using GS = GameConstants::GameState;
using M = HUD::GP_Menus;

namespace {

const auto& kIntro0 = CutSceneController::cutSceneTexts[0];

/// The typing tick restarted on the effects channel since the last sample.
class TypingTicks {
  public:
    explicit TypingTicks(SoundManager& s) : sound_(s) {}
    int Sample() {
        AudioSource& src = *sound_.SoundAudioSource;
        const bool typing = src.clip == sound_.letterTypingSound && src.isPlaying();
        const float t = typing ? src.time() : -1;
        if (typing && (last_ < 0 || t < last_)) ++ticks_;
        last_ = t;
        return ticks_;
    }

  private:
    SoundManager& sound_;
    float last_ = -1;
    int ticks_ = 0;
};

class Intro : public CutSceneTest {};

TEST_F(Intro, starts_two_seconds_after_the_level_and_types_its_captions_in_order_at_letter_delay) {
    StartLevel(0);
    GameObject* skip = IntroPart("IntroCanvas/IntroSkipButton");
    GameObject* camera = IntroPart("IntroCamera");
    RunTo(1.95f);
    EXPECT_FALSE(Shown(skip));
    EXPECT_FALSE(Shown(camera));
    EXPECT_FALSE(intro->GetComponent<Animator>()->IsEnabled());
    EXPECT_FALSE(DialogShown(M::LevelObjective));
    RunTo(2.05f);
    EXPECT_TRUE(Shown(skip));
    EXPECT_TRUE(Shown(camera)) << "the clip's activation track switches the intro camera on";
    EXPECT_FALSE(ControlsShown());
    EXPECT_TRUE(MusicIs(Sound().cutSceneMusic));

    // Caption 0 is asked for at 0.5 s into the clip and types from 1 s later, one letter
    // every 0.05 s; every label seen on the way is a prefix of it.
    struct Line {
        float typingFrom;
        const std::string& text;
    };
    const Line captions[] = {
        {2 + 0.5f + 1, kIntro0[0]}, {2 + 8.8f + 1, kIntro0[1]}, {2 + 17.1f + 1, kIntro0[2]}};
    for (const Line& c : captions) {
        SCOPED_TRACE(c.text);
        RunTo(c.typingFrom - 0.1f);
        EXPECT_TRUE(Shown(CaptionBox()));
        EXPECT_EQ(Caption(), "") << "the label is cleared, then typing waits 1 s";
        for (int letters : {1, 10, 30}) {
            RunTo(c.typingFrom + 0.05f * (static_cast<float>(letters) - 0.5f));
            EXPECT_EQ(Caption(), c.text.substr(0, static_cast<std::size_t>(letters)));
        }
        RunTo(c.typingFrom + 0.05f * static_cast<float>(c.text.size()) + 0.1f);
        EXPECT_EQ(Caption(), c.text);
        // The box has its size back every time it opens (each close shrinks it to nothing).
        const Vec2 size = CaptionBox()->GetComponent<RectTransform>()->size();
        EXPECT_GT(size.x, 800);
        EXPECT_GT(size.y, 100);
    }
    // The last caption's box closes, the clip ends with SkipCutScene at 24.3 s and the
    // objective follows 0.2 s later; the intro's objects are gone with the controller.
    RunTo(2 + 24.3f + 0.1f);
    EXPECT_FALSE(DialogShown(M::LevelObjective));
    RunTo(2 + 24.3f + 0.3f);
    EXPECT_TRUE(DialogShown(M::LevelObjective));
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelObjective);
    EXPECT_FALSE(intro->gameObject().activeSelf());
    EXPECT_FALSE(Shown(camera));
}

TEST_F(Intro, skip_during_a_caption_hides_the_box_at_once_stops_the_typing_and_opens_the_objective) {
    StartLevel(0);
    RunTo(4.0f);  // caption 0 is being typed, each letter with its tick
    TypingTicks ticks(Sound());
    while (clock < 4.5f) {
        Step();
        ticks.Sample();
    }
    ASSERT_TRUE(Shown(CaptionBox()));
    ASSERT_GT(Caption().size(), 5u);
    EXPECT_GT(ticks.Sample(), 3) << "the ticks are heard on the effects channel";
    TapObject(IntroPart("IntroCanvas/IntroSkipButton"));  // pressed on the middle frame
    const float pressed = clock - kDt;
    const std::string typed = Caption();
    EXPECT_FALSE(Shown(IntroPart("IntroCanvas/IntroSkipButton")));
    ASSERT_TRUE(Until([&] { return !Shown(CaptionBox()); }, 0.15f)) << "hidden within 0.1 s";
    const int before = ticks.Sample();
    ASSERT_TRUE(Until([&] { return DialogShown(M::LevelObjective); }, 0.5f));
    EXPECT_NEAR(clock - pressed, 0.2f, 0.05f);
    RunTo(clock + 1);
    for (int i = 0; i < 30; ++i, Step()) ticks.Sample();
    EXPECT_EQ(ticks.Sample(), before) << "no letter ticks after the skip";
    EXPECT_EQ(Caption().size(), typed.size() + 0u) << "nor letters";
}

TEST_F(Intro, later_captions_open_a_full_size_box_even_without_its_pop_up_animation) {
    StartLevel(0);
    // Without the pop-up clip nothing but the controller itself gives the box its size back
    // after the first caption shrank it to nothing.
    engine->Destroy(CaptionBox()->GetComponent<Animator>());
    RunTo(2 + 8.8f - 0.2f);
    EXPECT_FALSE(Shown(CaptionBox()));
    EXPECT_EQ(CaptionBox()->GetComponent<RectTransform>()->sizeDelta, Vec2(0, 0)) << "shrunk after caption 0";
    RunTo(2 + 8.8f + 0.2f);
    ASSERT_TRUE(Shown(CaptionBox()));
    EXPECT_EQ(CaptionBox()->GetComponent<RectTransform>()->size(), intro->captionBoxSize);
}

TEST_F(Intro, a_level_without_an_intro_opens_the_objective_at_once_and_never_shows_the_skip_button) {
    StartLevel(0);
    intro->cutScenes[0] = nullptr;
    GameObject* skip = IntroPart("IntroCanvas/IntroSkipButton");
    bool skipSeen = false;
    while (clock < 1.95f) {
        Step();
        skipSeen |= Shown(skip);
        ASSERT_FALSE(DialogShown(M::LevelObjective));
    }
    RunTo(2.05f);
    EXPECT_TRUE(DialogShown(M::LevelObjective));
    RunTo(4);
    EXPECT_FALSE(skipSeen || Shown(skip));
    EXPECT_TRUE(intro->gameObject().activeSelf()) << "the controller stays, doing nothing more";
    EXPECT_FALSE(Shown(IntroPart("IntroCamera")));
}

class CameraCutScene : public CutSceneTest {};

TEST_F(CameraCutScene, starts_when_the_objective_closes_types_at_its_event_and_hands_back_control) {
    StartLevel(0);
    EXPECT_LT(Walk(1.5f), 0.05f) << "no walking before the objective";
    SkipIntro();
    EXPECT_FALSE(Flying()) << "not while the objective is open";
    CloseObjective();
    const float closed = clock - kDt;
    Step();
    EXPECT_TRUE(Flying()) << "at most a frame after the objective closed";
    EXPECT_TRUE(CameraObject()->GetComponent<Camera>()->IsEnabled());
    EXPECT_FALSE(ControlsShown());
    EXPECT_LT(Walk(1.5f), 0.05f) << "the hero stands while the camera flies";

    // showText(0) at 1.0 s: the message layer shows, typing starts 1 s later at 0.1 s a letter.
    const std::string& text = GameConstants::cutSceneTexts[0][0];
    RunTo(closed + 2.0f + 0.1f * 4.5f);
    EXPECT_TRUE(hud->transform().GetChild(2)->gameObject().activeSelf());
    EXPECT_EQ(Message(), text.substr(0, 5));
    RunTo(closed + 11.1f);
    EXPECT_TRUE(Flying());
    LogCapture log;
    RunTo(closed + 11.3f);
    EXPECT_FALSE(Flying());
    EXPECT_FALSE(CameraObject()->activeSelf());
    EXPECT_TRUE(ControlsShown());
    EXPECT_FALSE(hud->transform().GetChild(2)->gameObject().activeSelf());
    EXPECT_TRUE(log.Contains("CutSceneCompleted:E1:Lvl:0"));
    const auto* waves = engine->services().Get<CutSceneWaves>();
    EXPECT_TRUE(!waves || waves->started == 0) << "level 0 has no waves to start";
    EXPECT_GT(Walk(1.5f), 0.5f) << "and now he walks";
}

TEST_F(CameraCutScene, closing_the_pause_dialog_before_the_objective_does_not_start_it) {
    StartLevel(0);
    RunTo(0.5f);
    Key(KeyCode::Escape, true);
    Step();
    Key(KeyCode::Escape, false);
    ASSERT_TRUE(DialogShown(M::LevelPaused));
    RunTo(1.5f);
    TapHud("DialogLayer/PauseDialog/ResumeButton");
    ASSERT_EQ(hud->currentMeue, M::GamePlayHUD);
    RunTo(4);
    EXPECT_FALSE(Flying()) << "the fly-through waits for the objective";
    EXPECT_TRUE(Shown(IntroPart("IntroCanvas/IntroSkipButton"))) << "the intro plays on";
    EXPECT_FALSE(ControlsShown()) << "without the play controls";
    SkipIntro();
    CloseObjective();
    Step();
    EXPECT_TRUE(Flying());
}

TEST_F(CameraCutScene, skip_button_ends_it_and_only_level_9_and_the_challenges_start_their_waves) {
    struct Case {
        int level, dungeon;
        const std::string& caption;
        const char* says;
        bool waves;
    };
    // Level 9 and the challenges turn their waves loose; level 3 has none.
    const Case cases[] = {
        {0, 0, GameConstants::cutSceneDungeonTexts[0], "CutSceneCompleted:E1:Dungeon:0", true},
        {9, -1, GameConstants::cutSceneTexts[9][0], "CutSceneCompleted:E1:Lvl:9", true},
        {3, -1, GameConstants::cutSceneTexts[3][0], "CutSceneCompleted:E1:Lvl:3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        TearDown();
        SetUp();
        StartLevel(c.level, c.dungeon);
        GameObject* owner = nullptr;
        auto& waves = engine->services().Emplace<CutSceneWaves>();
        waves.startEnemiesTracking = [&](GameObject& o) { owner = &o; };
        SkipIntro();
        CloseObjective();
        RunTo(clock + 2.0f + 0.1f * 5.5f);
        EXPECT_EQ(Message(), c.caption.substr(0, 6));
        LogCapture log;
        TapHud("MessageLayer/SkipButton");
        EXPECT_FALSE(Flying());
        EXPECT_TRUE(ControlsShown());
        EXPECT_EQ(log.Count(c.says), 1);
        EXPECT_EQ(waves.started, c.waves ? 1 : 0);
        if (c.waves) {
            ASSERT_NE(owner, nullptr);
            EXPECT_EQ(owner->name(), "WaveRoot") << "the camera's parent holds the waves";
        }
        EXPECT_GT(Walk(1.5f), 0.5f);
    }
}

TEST_F(CameraCutScene, its_end_turns_the_wave_controller_above_the_camera_loose) {
    StartLevel(0, 0);
    // The challenge's waves on the camera's parent, as the template is to carry them.
    GameObject* root = engine->Find("WaveRoot");
    ASSERT_NE(root, nullptr);
    auto* waves = root->AddComponent<EnemyWaveController>();
    waves->enemies.push_back(engine->Find("GateKeeper_1")->GetComponent<EnemyAI>());
    SkipIntro();
    CloseObjective();
    RunTo(clock + 5);
    EXPECT_FALSE(waves->isTracking()) << "not while the camera flies";
    RunTo(clock + 7);
    EXPECT_FALSE(Flying());
    EXPECT_TRUE(waves->isTracking());
}

}  // namespace
