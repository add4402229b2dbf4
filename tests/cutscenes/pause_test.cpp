// Pausing level 0 stops its cut scenes and delays where they are: the intro does not start
// behind the pause dialog, a playing intro or fly-through holds its camera, captions and
// typing, and everything carries on from there on resume, its timeline later by exactly the
// time spent paused. The scenes' skip buttons, which sit above the pause dialog, are off it
// while paused, and a running intro gets its music back on resume. The characters'
// own timed steps (the hero's hit recovery) hold as well. The ads that run on pause still run.
#include "cutscenes/cut_scene_fixture.h"
#include "level/ring.h"

using namespace nb;
using namespace nb::test;
using GS = GameConstants::GameState;
using M = HUD::GP_Menus;

namespace {

/// What a held cut scene must keep from frame to frame while paused.
struct HeldPicture {
    bool skipShown = false, boxShown = false, cameraShown = false, flying = false;
    std::string caption, message;
    Vec3 cameraAt{0};
    Quat cameraTurn{1, 0, 0, 0};
    float clipTime = -1;

    bool operator==(const HeldPicture&) const = default;
};

std::ostream& operator<<(std::ostream& os, const HeldPicture& p) {
    return os << "skip " << p.skipShown << " box " << p.boxShown << " camera " << p.cameraShown << " flying "
              << p.flying << " clip " << p.clipTime << " caption '" << p.caption << "' message '" << p.message
              << "'";
}

class PausedCutScene : public CutSceneTest {
  protected:
    int pausedFrames = 0;
    bool adCardSeen = false, adCardOpen = false;

    /// Back key: opens the pause dialog in play, closes it on pause (one frame).
    void BackKey() {
        Key(KeyCode::Escape, true);
        Step();
        Key(KeyCode::Escape, false);
    }
    bool AdCardOpen() {
        AdsManager* ads = AdsManager::Instance();
        if (!ads) return false;
        return (ads->networkA() && ads->networkA()->shownCard()) ||
               (ads->networkB() && !ads->networkB()->shownCards().empty());
    }
    GameObject* IntroSkip() { return IntroPart("IntroCanvas/IntroSkipButton"); }
    GameObject* FlightSkip() { return &hud->transform().GetChild(2)->GetChild(1)->gameObject(); }
    HeldPicture Picture() {
        HeldPicture p;
        p.skipShown = Shown(IntroSkip()) || Shown(FlightSkip());
        p.boxShown = Shown(CaptionBox());
        p.caption = Caption();
        p.message = Message();
        p.flying = Flying();
        GameObject* cam = p.flying ? CameraObject() : IntroPart("IntroCamera");
        p.cameraShown = Shown(cam);
        if (p.cameraShown) {
            p.cameraAt = cam->transform().position();
            p.cameraTurn = cam->transform().rotation();
        }
        const Animator* clip =
            p.flying ? CameraObject()->GetComponent<Animator>()
                     : (intro->gameObject().activeSelf() ? intro->GetComponent<Animator>() : nullptr);
        if (clip && clip->IsEnabled()) p.clipTime = clip->GetCurrentAnimatorStateInfo(0).normalizedTime;
        return p;
    }
    /// Pauses with the back key, checks every frame for `seconds` that the picture stands
    /// still and the pause dialog stays, then resumes with the back key. The frames spent
    /// paused are counted in pausedFrames.
    void PauseAndHold(float seconds) {
        BackKey();
        ASSERT_TRUE(DialogShown(M::LevelPaused));
        ASSERT_EQ(GameConstants::currentGameState, GS::LevelPaused);
        pausedFrames = 1;
        const HeldPicture held = Picture();
        ASSERT_FALSE(held.skipShown) << "no skip button over the pause dialog";
        const float end = clock + seconds;
        while (clock < end) {
            Step();
            ++pausedFrames;
            const bool card = AdCardOpen();
            adCardSeen |= card;
            ASSERT_EQ(Picture(), held) << "at " << clock << " s";
            ASSERT_TRUE(DialogShown(M::LevelPaused));
        }
        adCardOpen = AdCardOpen();
        BackKey();
        ASSERT_EQ(GameConstants::currentGameState, GS::GamePlay);
        ASSERT_FALSE(DialogShown(M::LevelPaused));
    }
    float Shift() const { return static_cast<float>(pausedFrames) * kDt; }
};

// The intro's timeline unpaused (level 0): start at 2 s, captions typed from 3.5, 11.8 and
// 20.1 s at 0.05 s a letter, the objective at 26.5 s.
constexpr float kIntroStart = 2.0f;
constexpr float kTypingFrom[] = {3.5f, 11.8f, 20.1f};
constexpr float kObjectiveAt = 2 + 24.3f + 0.2f;

TEST_F(PausedCutScene, the_intro_holds_where_it_is_and_plays_on_in_full_and_in_order_after_resume) {
    const auto& texts = CutSceneController::cutSceneTexts[0];
    struct Case {
        const char* what;
        float pauseAt;
    };
    const Case cases[] = {
        {"before the intro starts", 0.5f},
        {"while caption 0 types", 4.0f},
        {"between two captions", 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.reset();
        ResetGameConstants();
        StartLevel(0);
        RunTo(c.pauseAt);
        const bool startedBefore = Shown(IntroSkip());
        ASSERT_EQ(startedBefore, c.pauseAt > kIntroStart);
        const std::string typedBefore = Caption();
        if (startedBefore) {
            ASSERT_TRUE(MusicIs(Sound().cutSceneMusic));
        }
        PauseAndHold(6.0f);
        if (HasFatalFailure()) return;
        // Resuming used to put the game-play music on under a running intro.
        EXPECT_TRUE(MusicIs(startedBefore ? Sound().cutSceneMusic : Sound().gamePlayMusic));
        if (!startedBefore) {
            EXPECT_FALSE(Shown(IntroSkip())) << "the intro did not start paused";
            EXPECT_EQ(Caption(), "") << "nor typed anything";
        } else {
            EXPECT_EQ(Caption(), typedBefore);
            EXPECT_TRUE(Shown(IntroSkip())) << "the skip button is back with the intro";
        }
        // The ads that run on pause went on: a card shown on pause plays its 5 s out.
        if (adCardSeen) {
            EXPECT_FALSE(adCardOpen) << "the pause's ad card counts down under the dialog";
        }
        const float shift = Shift();

        // From here the intro plays as it would have, later by the time paused.
        if (!startedBefore) {
            RunTo(kIntroStart + shift - 0.05f);
            EXPECT_FALSE(Shown(IntroSkip()));
            RunTo(kIntroStart + shift + 0.05f);
            EXPECT_TRUE(Shown(IntroSkip()));
            EXPECT_TRUE(Shown(IntroPart("IntroCamera")));
        }
        for (std::size_t i = 0; i < std::size(kTypingFrom); ++i) {
            const std::string& text = texts[i];
            for (int letters : {1, 10, 30, static_cast<int>(text.size())}) {
                const float at = kTypingFrom[i] + 0.05f * (static_cast<float>(letters) - 0.5f);
                if (at <= c.pauseAt) continue;
                RunTo(at + shift);
                EXPECT_EQ(Caption(), text.substr(0, static_cast<std::size_t>(letters)))
                    << "caption " << i << " at " << clock << " s";
            }
        }
        RunTo(kObjectiveAt + shift - 0.1f);
        EXPECT_FALSE(DialogShown(M::LevelObjective));
        RunTo(kObjectiveAt + shift + 0.1f);
        EXPECT_TRUE(DialogShown(M::LevelObjective));
        EXPECT_FALSE(intro->gameObject().activeSelf());
    }
}

TEST_F(PausedCutScene, the_fly_through_holds_its_camera_and_typing_and_ends_later_by_the_pause) {
    StartLevel(0);
    SkipIntro();
    CloseObjective();
    const float closed = clock - kDt;
    const std::string& text = GameConstants::cutSceneTexts[0][0];
    RunTo(closed + 2.0f + 0.1f * 4.5f);
    ASSERT_TRUE(Flying());
    ASSERT_EQ(Message(), text.substr(0, 5));
    ASSERT_TRUE(Shown(FlightSkip()));
    PauseAndHold(4.0f);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Message(), text.substr(0, 5));
    EXPECT_TRUE(Shown(FlightSkip())) << "the skip button is back with the fly-through";
    EXPECT_FALSE(ControlsShown()) << "the fly-through keeps the controls hidden after the pause";
    const float shift = Shift();
    RunTo(closed + shift + 2.0f + 0.1f * 9.5f);
    EXPECT_EQ(Message(), text.substr(0, 10));
    RunTo(closed + shift + 11.1f);
    EXPECT_TRUE(Flying());
    RunTo(closed + shift + 11.3f);
    EXPECT_FALSE(Flying());
    EXPECT_TRUE(ControlsShown());
}

TEST_F(PausedCutScene, the_finale_ring_counts_its_fifteen_seconds_only_in_play) {
    // Paused when its delay ran out, the ring's completion used to be refused (the state was
    // not GamePlay) and the level never ended.
    StartLevel(0);
    WithoutCutScenes();
    GameObject* goal = engine->Find("Ring_Goal");
    ASSERT_NE(goal, nullptr);
    const float asked = clock;
    goal->GetComponent<Ring>()->setLevelCompleteState();
    RunTo(asked + 1.0f);
    BackKey();
    pausedFrames = 1;
    while (clock < asked + 17.0f) {
        Step();
        ++pausedFrames;
        ASSERT_EQ(GameConstants::currentGameState, GS::LevelPaused);
    }
    BackKey();
    ASSERT_EQ(GameConstants::currentGameState, GS::GamePlay);
    RunTo(asked + 15.0f + Shift() - 0.1f);
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    RunTo(asked + 15.0f + Shift() + 0.1f);
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelCompleted);
}

TEST_F(PausedCutScene, the_heros_hit_recovery_keeps_its_remaining_time_over_a_pause) {
    // A wait begun before the pause used to run out behind the dialog.
    StartLevel(0);
    WithoutCutScenes();
    RunTo(1.0f);
    const float hit = clock;
    hero->GotHit(10);
    ASSERT_TRUE(hero->isGotHit);
    RunTo(hit + 1.0f);
    BackKey();
    pausedFrames = 1;
    while (clock < hit + 1.0f + 3.0f) {
        Step();
        ++pausedFrames;
    }
    ASSERT_EQ(GameConstants::currentGameState, GS::LevelPaused);
    EXPECT_TRUE(hero->isGotHit) << "the recovery stands still while paused";
    BackKey();
    ASSERT_EQ(GameConstants::currentGameState, GS::GamePlay);
    const float end = hit + hero->delayGotHit.seconds + Shift();
    RunTo(end - 0.1f);
    EXPECT_TRUE(hero->isGotHit) << "the second left of it is still to run";
    RunTo(end + 0.1f);
    EXPECT_FALSE(hero->isGotHit);
}

}  // namespace
