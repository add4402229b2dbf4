// The hero in the training yard, driven only through the HUD's touch controls (and the one
// keyboard key that has no touch button), at a fixed 1/60 s step. Each scenario places the
// hero, plays a few seconds of stick and button input and checks where he ends and in which
// state.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "game_setup.h"
#include "level/hud.h"
#include "platform/anim/animator.h"
#include "platform/app/app.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/kits/minimap/mini_map.h"
#include "platform/kits/touch/touch_button.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/kits/touch/touch_stick.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/rect_transform.h"
#include "player/hero_camera.h"
#include "player/hero_controls.h"
#include "player/hero_ctrl.h"
#include "player/training_yard.h"

namespace {

using nb::Vec2;
using nb::Vec3;
using T = nb::InputEvent::Type;
constexpr float kDt = 1.0f / 60.0f;
// Taps number their fingers from 10 upward, so they never collide with the stick's.
constexpr int kStickFinger = 1;

/// One scenario's input: stick deflections over time spans, and button taps at moments.
struct Drive {
    struct Span {
        float from, to;
        Vec2 stick;  // x right, y forward; length 1 is full deflection
    };
    // Times count from the start of the Play call, not from the last Restart.
    std::vector<Span> stick;
    std::vector<std::pair<float, std::string>> taps;

    // A span includes its start and not its end, so two that touch never overlap; if spans do
    // overlap, the first listed wins. A time outside every span gives zero, which Play takes as
    // the finger being off the stick.
    Vec2 StickAt(float t) const {
        for (const Span& s : stick)
            if (t >= s.from && t < s.to) return s.stick;
        return {0, 0};
    }
};

// Opens the real yard for each test and plays it through Play, which turns a Drive into finger
// events frame by frame. Restart must have run a first frame before Play is used, because Play
// takes the controls' screen places from the laid-out canvas. Anything global that the game keeps,
// such as its state and the chosen sword, is reset on the way.
class TrainingYard : public ::testing::Test {
  protected:
    yard_test::YardStores stores;
    std::unique_ptr<nb::Engine> engine;
    HeroCtrl* hero = nullptr;
    HUD* hud = nullptr;
    // Seconds played through Play since the last Restart. Frames stepped directly on the engine
    // are not counted.
    float time = 0;
    // Sum of the animator's own movement over the frames of Play. Tests zero it before a stretch
    // they want to compare with the distance the hero really covered.
    Vec3 rootMotion{0, 0, 0};
    // Counts the frames Play has run and serves as the clock for lifting tap fingers.
    int frame_ = 0;
    // Each tap takes a new id, so taps that overlap in time never share a finger.
    int nextFinger_ = 10;
    std::map<int, int> releaseAt_;  // finger -> frame it lifts

    void SetUp() override { Restart(); }
    void TearDown() override { Shut(); }

    /// A fresh engine with the yard loaded (the previous one goes first: the sound manager is
    /// a process-wide singleton).
    void Restart(bool firstFrame = true) {
        Shut();
        time = 0;
        rootMotion = {};
        frame_ = 0;
        // Fingers noted for the old engine would otherwise be lifted in the new one.
        releaseAt_.clear();
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::currentSword = 0;
        engine = yard_test::OpenTrainingYard(stores.Next());
        ASSERT_TRUE(engine);
        nb::GameObject* player = engine->FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        hero = player->GetComponent<HeroCtrl>();
        nb::GameObject* hudObject = engine->FindWithTag("HUD");
        ASSERT_NE(hudObject, nullptr);
        hud = hudObject->GetComponent<HUD>();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hud, nullptr);
        // One frame of play: set-up runs and the canvas lays the controls out on screen.
        if (firstFrame) engine->Frame(kDt);
    }
    // Destroying the engine takes the hero and the HUD with it, so their pointers are cleared in
    // the same breath.
    void Shut() {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        engine.reset();
        hero = nullptr;
        hud = nullptr;
    }

    /// Puts the hero somewhere before his first frame (or teleports him later).
    void Place(Vec3 position, float yaw = 0) {
        // Sets the transform directly and leaves speed and animation state as they were, which is
        // why most tests let a few tenths of a second pass afterwards.
        hero->transform().SetPositionAndRotation(position, nb::Euler(0, yaw, 0));
    }

    // Averages two opposite corners. The result is in screen pixels, the unit touch events use,
    // and is meaningful only once the canvas has been laid out.
    Vec2 CentreOf(nb::GameObject& widget) const {
        const auto corners = widget.GetComponent<nb::RectTransform>()->ScreenCorners();
        return (corners[0] + corners[2]) * 0.5f;
    }
    float StickRadius() const {
        const auto corners = hud->leftStick->GetComponent<nb::RectTransform>()->ScreenCorners();
        // Half the width, the distance from the centre that counts as full deflection.
        return (corners[1].x - corners[0].x) * 0.5f;
    }
    // Searches inactive buttons too. A wrong name throws, so the test fails by name instead of
    // going on with a null widget.
    nb::GameObject& Button(const std::string& name) const {
        for (nb::TouchButton* b : hud->GetComponentsInChildren<nb::TouchButton>(true))
            if (b->buttonName == name) return b->gameObject();
        throw std::runtime_error("no touch button " + name);
    }

    /// Plays `drive` for `seconds` of frames; `each` runs after every frame.
    void Play(const Drive& drive, float seconds, const std::function<void()>& each = {}) {
        nb::Input& input = nb::Input::Of(*engine);
        const Vec2 centre = CentreOf(hud->leftStick->gameObject());
        const float radius = StickRadius();
        const float start = time;
        // Each call starts with the thumb up, because the previous one lifts it before returning.
        bool down = false;
        // Rounds to the nearest frame, so a length of kDt plays exactly one and 0.05 s plays
        // three.
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int f = 0; f < frames; ++f) {
            const float t = time - start;
            const Vec2 want = drive.StickAt(t);
            // The finger goes down on the centre in the first frame of a span and moves out in the
            // next, so the hero sees the deflection one frame after the span begins. A zero stick
            // lifts the finger.
            if (glm::length(want) > 0) {
                if (!down) {
                    input.Feed(nb::InputEvent::Touch(T::TouchDown, kStickFinger, centre));
                    down = true;
                } else {
                    input.Feed(nb::InputEvent::Touch(T::TouchMove, kStickFinger, centre + want * radius));
                }
            } else if (down) {
                input.Feed(nb::InputEvent::Touch(T::TouchUp, kStickFinger, centre));
                down = false;
            }
            for (std::size_t i = 0; i < drive.taps.size(); ++i) {
                const auto& [at, name] = drive.taps[i];
                // The window is one frame long and shifted slightly early on both sides. Summed
                // times drift a little, and without the shift a tap at 0.1 s could be missed or
                // land a frame late; this way it falls in one frame only.
                if (at >= t - 1e-4f && at < t + kDt - 1e-4f) Press(name);
            }
            for (auto it = releaseAt_.begin(); it != releaseAt_.end();) {
                // Runs after the presses and before the step, so a finger that went down for frame
                // n is lifted for frame n + 2 and has been held for two.
                if (it->second <= frame_) {
                    input.Feed(nb::InputEvent::Touch(T::TouchUp, it->first, {0, 0}));
                    it = releaseAt_.erase(it);
                } else {
                    ++it;
                }
            }
            // The order matters to the tests: events go in, the engine steps, the clocks advance,
            // and only then does `each` look. A button pressed from inside `each` therefore acts
            // in the next frame.
            engine->Frame(kDt);
            ++frame_;
            time += kDt;
            // One test removes the animator, so it may be gone here.
            if (hero->a) rootMotion += hero->a->deltaPosition();
            NoteHeard();
            if (each) each();
        }
        // The thumb is lifted in an extra frame that `each`, the root motion sum and frame_ do not
        // see. After Play the stick values are already back at rest, so tests that need them under
        // deflection copy them out from `each`.
        if (down) {
            input.Feed(nb::InputEvent::Touch(T::TouchUp, kStickFinger, centre));
            engine->Frame(kDt);
            time += kDt;
        }
    }

    /// Taps a touch button: a finger goes down on it for the next frame and lifts two later.
    void Press(const std::string& name) {
        const int finger = nextFinger_++;
        nb::Input::Of(*engine).Feed(nb::InputEvent::Touch(T::TouchDown, finger, CentreOf(Button(name))));
        // Kept across calls: if Play ends before the two frames are over, the next Play lifts the
        // finger.
        releaseAt_[finger] = frame_ + 2;
    }

    /// Clips the effects channel started, in order (what the player hears).
    std::vector<std::string> heard;
    // Looks at the effects channel once a frame and notes a clip when it differs from the last one
    // noted or when its play time has gone backwards. The second rule catches the same clip
    // started again, for example when the time drops from 0.3 to 0.02.
    void NoteHeard() {
        SoundManager* sm = SoundManager::soundInitializer;
        nb::AudioSource* fx = sm ? sm->SoundAudioSource.Get() : nullptr;
        // The sound manager may be missing, as in the test that destroys it.
        if (!fx || !fx->isPlaying() || !fx->clip) return;
        if (heard.empty() || heard.back() != fx->clip.path || fx->time() < lastFxTime_)
            heard.push_back(fx->clip.path);
        lastFxTime_ = fx->time();
    }
    float lastFxTime_ = 0;
    /// True if the effects channel played the clip of `field` since `from` (an index into heard).
    bool Heard(SoundManager::Clip SoundManager::*field, std::size_t from = 0) const {
        const std::string& want = (SoundManager::Instance().*field).path;
        return std::find(heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end(), want) != heard.end();
    }

    /// Hands the hero a scripted control track and plays it for `seconds`.
    void Script(std::vector<ScriptedControls::Span> spans, float seconds,
                const std::function<void()>& each = {}) {
        // The track takes the place of the touch controls, so Play runs with an empty drive and
        // only supplies the frames and the bookkeeping.
        hero->SetControlSource(std::make_unique<ScriptedControls>(std::move(spans)));
        Play({}, seconds, each);
    }
    // Two frames long, the same as a finger tap from Press.
    static ScriptedControls::Span TapAt(float at, std::string_view control) {
        return {.from = at, .to = at + 2 * kDt, .hold = {control}};
    }

    Vec3 Position() const { return hero->transform().position(); }
    bool Param(const char* name) const { return hero->a->GetBool(name); }
    nb::AudioSource& Footsteps() const { return *SoundManager::Instance().ExtraAudioSource; }
};

// Length over the ground, leaving out height, so jumps and slopes do not count as distance
// covered.
float Horizontal(Vec3 v) {
    return glm::length(Vec2(v.x, v.z));
}

// ---- set-up ----------------------------------------------------------------------------------

TEST_F(TrainingYard, set_up_links_the_hud_and_hides_every_weapon_of_the_unarmed_hero) {
    Play({}, 0.1f);
    EXPECT_EQ(hero->mHUD.Get(), &hud->gameObject());
    // Converted to the base the hero knows it by, so that both sides are compared as the same
    // pointer type.
    EXPECT_EQ(hero->getHUD(), static_cast<HeroHud*>(hud));
    EXPECT_EQ(hero->leftStick.Get(), hud->leftStick.Get());
    EXPECT_EQ(hud->mMap->target.Get(), &hero->gameObject());
    ASSERT_TRUE(hero->cam);
    EXPECT_EQ(hero->cam->gameObject().tag(), "MainCamera");
    EXPECT_EQ(hero->totalHealth, 100);
    EXPECT_FLOAT_EQ(hero->rb->mass(), 3.0f);
    EXPECT_TRUE(hero->rb->freezeRotation());
    EXPECT_EQ(hero->liftVector, Vec3(0, 2, 0));
    // An unarmed hero's sword must not hit anything; the collider is expected to come on when the
    // sword is selected.
    EXPECT_FALSE(hero->weapons.sword_Hand->GetComponent<nb::BoxCollider>()->IsEnabled());
    for (const auto* w : {&hero->weapons.sword_Hand, &hero->weapons.sword_Holster, &hero->weapons.bow_Hand,
                          &hero->weapons.bow_Holster, &hero->weapons.bow_Quiver}) {
        ASSERT_TRUE(*w);
        EXPECT_FALSE((*w)->GetComponent<nb::MeshRenderer>()->IsEnabled()) << (*w)->name();
    }
    EXPECT_EQ(hero->baseState, HeroCtrl::BaseState::Base);
    EXPECT_TRUE(hero->grounded);
}

// ---- ground locomotion -------------------------------------------------------------------------

TEST_F(TrainingYard, running_and_walking_forward_cover_the_root_motion_times_move_speed) {
    // The speed limits guard the look of the gait, while the comparison with the root motion
    // checks the rule behind it.
    struct Case {
        const char* name;
        Vec2 stick;
        float minSpeed, maxSpeed;  // m/s the finished hero should show
    };
    const Case cases[] = {
        {"run, full stick", {0, 1}, 3.0f, 4.8f},
        {"jog, half stick", {0, 0.5f}, 0.6f, 3.0f},
        {"strafe right", {1, 0}, 1.5f, 4.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from the same spot, and the short pause lets him come to rest before
        // the measuring begins.
        Place({0, 0, 0});
        Play({}, 0.3f);
        const Vec3 from = Position();
        rootMotion = {};
        Play({.stick = {{0, 2.0f, c.stick}}}, 2.0f);
        const Vec3 moved = Position() - from;
        // The animation supplies the movement and moveSpeed scales it. The margin of 3 percent
        // plus 2 cm leaves room for the frame in which Play lifts the thumb, which moves the hero
        // but is not in the sum.
        const float expected = Horizontal(rootMotion) * hero->moveSpeed;
        EXPECT_NEAR(Horizontal(moved), expected, 0.03f * expected + 0.02f);
        EXPECT_GT(Horizontal(moved) / 2.0f, c.minSpeed);
        EXPECT_LT(Horizontal(moved) / 2.0f, c.maxSpeed);
        // Along the stick: forward is +z, right is +x.
        EXPECT_GT(glm::dot(glm::normalize(Vec2(moved.x, moved.z)), glm::normalize(c.stick)), 0.95f);
        EXPECT_NEAR(moved.y, 0, 0.05f);
        EXPECT_TRUE(hero->grounded);
    }
}

TEST_F(TrainingYard, walk_key_toggles_the_walk_gait_which_covers_less_ground) {
    nb::Input& input = nb::Input::Of(*engine);
    Play({}, 0.1f);
    // Down for three frames and then released: the gait must still be on afterwards, which shows
    // that the key toggles it and need not be held.
    input.Feed(nb::InputEvent::Key(nb::KeyCode::X, true));
    Play({}, 0.05f);
    input.Feed(nb::InputEvent::Key(nb::KeyCode::X, false));
    EXPECT_TRUE(Param("Walking"));
    const Vec3 from = Position();
    rootMotion = {};
    Play({.stick = {{0, 2.0f, {0, 1}}}}, 2.0f);
    EXPECT_TRUE(hero->st.IsName("WalkTree.TreeW"));
    const float walked = Horizontal(Position() - from);
    EXPECT_NEAR(walked, Horizontal(rootMotion) * hero->moveSpeed, 0.05f * walked + 0.02f);
    // The whole band lies below the 3 m/s that a full stick must reach when running.
    EXPECT_GT(walked / 2.0f, 0.8f);
    EXPECT_LT(walked / 2.0f, 2.2f);
}

TEST_F(TrainingYard, footstep_pitch_follows_the_stick_and_is_zero_at_rest) {
    const Vec3 from = Position();
    Play({}, 1.0f);
    EXPECT_LT(Horizontal(Position() - from), 0.02f);
    EXPECT_NEAR(hero->a->GetFloat("AxisY"), 0, 1e-3f);
    EXPECT_FLOAT_EQ(Footsteps().pitch, 0.0f);
    float pitch = 0, deflection = 0;
    // Read inside the frames, because the stick is back at zero by the time Play returns.
    Play({.stick = {{0, 0.6f, {0, 1}}}}, 0.5f, [&] {
        pitch = Footsteps().pitch;
        deflection = std::fabs(hero->v) + std::fabs(hero->h);
    });
    EXPECT_NEAR(pitch, deflection / 1.8f, 1e-4f);
    // Full stick forward gives a deflection of 1, so the pitch is 1 / 1.8, about 0.56.
    EXPECT_NEAR(pitch, 1.0f / 1.8f, 0.02f);
    EXPECT_FALSE(Footsteps().mute);
}

TEST_F(TrainingYard, ground_contact_removes_any_horizontal_push_in_the_same_frame) {
    Play({}, 0.3f);
    // A sideways push from outside, such as a collision could give. The single frame that follows
    // must remove it completely, hence the exact comparison with 0.
    hero->rb->SetVelocity({3, 0, -2});
    Play({}, kDt);
    EXPECT_EQ(hero->rb->velocity().x, 0);
    EXPECT_EQ(hero->rb->velocity().z, 0);
}

TEST_F(TrainingYard, a_request_that_ends_the_base_step_skips_the_jump_of_that_frame) {
    // The climb key with climbing switched off, and a weapon select that wraps to unarmed,
    // each end the step before the jump is looked at; a climb that finds nothing does not.
    struct Case {
        const char* name;
        std::function<void(HeroCtrl&)> prepare;
        bool climbKey;
        const char* button;
        bool jumps;
    };
    const Case cases[] = {
        {"climb with nothing to climb", [](HeroCtrl&) {}, true, nullptr, true},
        {"climb switched off", [](HeroCtrl& h) { h.canClimb = false; }, true, nullptr, false},
        {"select wraps to unarmed", [](HeroCtrl& h) { h.weaponState = HeroCtrl::WeaponState::Bow; }, false,
         "SelectWeapon", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also lets the hero come down from the jump of the row before, which would otherwise
        // count toward this row's height.
        Play({}, 0.5f);
        c.prepare(*hero);
        // The key, the button and the jump are all fed before the same frame, so they compete
        // within one step, which is the point of the test.
        if (c.climbKey) nb::Input::Of(*engine).Feed(nb::InputEvent::Key(nb::KeyCode::E, true));
        if (c.button) Press(c.button);
        Press("Jump");
        float peak = 0;
        Play({}, 0.5f, [&] { peak = std::max(peak, Position().y); });
        // A height of 0.3 separates a real jump from the small shifts of standing.
        EXPECT_EQ(peak > 0.3f, c.jumps);
        EXPECT_EQ(hero->baseState, HeroCtrl::BaseState::Base);
        if (c.button) {
            // Selecting from the bow goes past the missing holsters to unarmed.
            EXPECT_EQ(hero->weaponState, HeroCtrl::WeaponState::None);
        }
        if (c.climbKey) nb::Input::Of(*engine).Feed(nb::InputEvent::Key(nb::KeyCode::E, false));
        // Put back for the next row, since all rows share one hero.
        hero->canClimb = true;
    }
}

TEST_F(TrainingYard, missing_hud_ends_set_up_with_a_log_line_and_the_hero_stays_put) {
    nb::LogCapture log;
    // Leaves out the first frame, so the HUD can be switched off before the hero's set-up looks
    // for it.
    Restart(false);
    hud->gameObject().SetActive(false);
    const Vec3 from = Position();
    // Steps the engine directly, because Play would measure the stick of the HUD that is switched
    // off here.
    for (int i = 0; i < 30; ++i) engine->Frame(kDt);
    EXPECT_TRUE(log.Contains("no object tagged HUD"));
    EXPECT_FALSE(hero->leftStick);
    EXPECT_LT(Horizontal(Position() - from), 0.02f);
}

TEST_F(TrainingYard, without_an_animator_the_frame_step_reads_input_and_does_nothing_more) {
    Play({}, 0.2f);
    engine->Destroy(hero->a.Get());
    // A frame has to pass before the destroyed animator is gone and the reference reads as empty.
    Play({}, kDt);
    ASSERT_FALSE(hero->a);
    const Vec3 from = Position();
    float v = 0;
    // The stick value is copied from inside the frames, as it falls back to zero when Play lifts
    // the thumb.
    Play({.stick = {{0, 0.5f, {0, 1}}}, .taps = {{0.1f, "Jump"}}}, 0.5f, [&] { v = hero->v; });
    EXPECT_GT(v, 0.9f) << "input is still read";
    EXPECT_LT(glm::length(Position() - from), 0.02f);
}

// ---- jumping, landing ------------------------------------------------------------------------------

TEST_F(TrainingYard, jump_gives_upward_speed_and_lands_with_can_land) {
    Play({}, 0.2f);
    float peak = 0;
    bool wasAirborne = false;
    // Long enough for the whole jump, from the press at 0.1 s to standing again, so the checks
    // below see the finished landing.
    Play({.taps = {{0.1f, "Jump"}}}, 1.6f, [&] {
        peak = std::max(peak, Position().y);
        wasAirborne |= !hero->grounded;
    });
    EXPECT_TRUE(wasAirborne);
    EXPECT_TRUE(Heard(&SoundManager::jumpSound));
    // The band fixes the height of a normal jump: below 0.6 the push was too weak, at 1.0 or more
    // it was too strong or was given twice.
    EXPECT_GT(peak, 0.6f);
    EXPECT_LT(peak, 1.0f);
    EXPECT_TRUE(hero->grounded);
    EXPECT_NEAR(Position().y, 0, 0.05f);
    EXPECT_FALSE(Param("Jump"));
}

TEST_F(TrainingYard, landing_from_heights_sets_can_land_only_after_a_long_enough_fall) {
    struct Case {
        const char* name;
        Vec3 start;
        float landY;
        bool canLandAtTouchDown;
    };
    const Case cases[] = {
        {"3 m drop from the lookout", {20, 3, 15.2f}, 0, true},
        {"short hop off the low ledge", {25, 0.4f, 5.5f}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.start);
        Play({}, 0.6f);  // settle: the landing gate is open and its count at 0
        ASSERT_TRUE(Param("CanLand"));
        bool left = false, landed = false, canLandAtTouchDown = false;
        float groundAfter = 0;
        // Walks off the edge during the first 0.6 s and then lets go, so the rest of the time is
        // fall and landing.
        Play({.stick = {{0, 0.6f, {0, 1}}}}, 2.0f, [&] {
            if (!hero->grounded) left = true;
            // He starts on the ground, so being grounded means a landing only after he has left it
            // once. The flag is read in that very frame, before the gate has had time to open
            // again.
            if (left && !landed && hero->grounded) {
                landed = true;
                canLandAtTouchDown = Param("CanLand");
            }
            if (landed) groundAfter += kDt;
        });
        ASSERT_TRUE(landed);
        EXPECT_EQ(canLandAtTouchDown, c.canLandAtTouchDown);
        EXPECT_NEAR(Position().y, c.landY, 0.05f);
        // On the ground the gate opens at the latest 0.4 s of counted time.
        EXPECT_TRUE(Param("CanLand"));
        // Shows that he stood longer than the 0.4 s the gate may need, so the check above could
        // not pass or fail by being made too early.
        EXPECT_GT(groundAfter, 0.5f);
    }
}

// ---- the gap ----------------------------------------------------------------------------------

// A jump keeps the pace it took off with: a run-up carries the hero over, a standing jump
// comes down where it left, whatever the stick does in the air.
TEST_F(TrainingYard, running_jump_clears_the_gap_and_a_standing_one_at_the_edge_does_not) {
    struct Case {
        const char* name;
        float startZ;
        bool runUp;  // jump at the edge from a run, or from a standstill at the edge
        bool clears;
    };
    const Case cases[] = {
        {"run-up of 5 m", 6.5f, true, true},
        {"no run-up", 11.6f, false, false},
    };
    // The gap runs from z 12 to z 14, with both edges at height 1 and the pit floor at 0.
    constexpr float kEdge = 12.0f, kFarSide = 14.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place({10, 1, c.startZ});
        Play({}, 0.6f);
        bool jumped = false;
        // For the standing jump the stick is pushed 0.15 s after the press, when he should already
        // be in the air, so it cannot add to the take-off.
        const float stickFrom = c.runUp ? 0.0f : 0.15f;
        if (!c.runUp) {
            Press("Jump");
            jumped = true;
        }
        bool onFarSide = false, airborne = false, backDown = false;
        float takeOffZ = 0, touchDownZ = 0;
        Play({.stick = {{stickFrom, 3.0f, {0, 1}}}}, 2.5f, [&] {
            // Half a metre before the edge. Starting from z 6.5 this leaves 5 m of run-up.
            if (!jumped && Position().z > kEdge - 0.5f) {
                Press("Jump");
                jumped = true;
            }
            // Records the first take-off and the first touch-down only; later hops or the drop
            // into the pit do not overwrite them.
            if (jumped && !airborne && !hero->grounded) {
                airborne = true;
                takeOffZ = Position().z;
            } else if (airborne && !backDown && hero->grounded) {
                backDown = true;
                touchDownZ = Position().z;
            }
            // Must be standing, past the far edge and at ledge height. Without the height a hero
            // who had crossed the pit floor could pass too.
            onFarSide |= hero->grounded && Position().z > kFarSide + 0.2f && Position().y > 0.9f;
        });
        EXPECT_EQ(onFarSide, c.clears) << "ended at z " << Position().z << ", y " << Position().y;
        ASSERT_TRUE(backDown);
        if (!c.clears) {
            EXPECT_NEAR(touchDownZ, takeOffZ, 0.05f) << "the stick pushed after take-off steered the jump";
            // The stick is still held after the failed jump, so he runs on over the edge and ends
            // at the bottom.
            EXPECT_LT(Position().y, 0.1f) << "ran on into the pit";
        }
    }
}

// ---- balancing --------------------------------------------------------------------------------

TEST_F(TrainingYard, walking_onto_the_beam_sets_balancing_and_walking_off_it_clears_it) {
    Place({-14, 1, 5.4f});
    Play({}, 0.2f);
    EXPECT_FALSE(Param("Balancing"));
    // Half stick, started just short of the beam, so he walks onto it and is still on it when the
    // time is up.
    Play({.stick = {{0, 1.5f, {0, 0.5f}}}}, 1.5f);
    EXPECT_TRUE(Param("Balancing"));
    EXPECT_EQ(hero->groundHit.gameObject->name(), "BeamMarker");
    EXPECT_EQ(hero->groundHit.gameObject->layer(), 9);
    EXPECT_TRUE(hero->st.IsName("BalanceTree")) << hero->st.fullName();
    EXPECT_NEAR(Position().y, 1.0f, 0.03f) << "stands on the solid beam, through the marker";
    EXPECT_NEAR(Position().x, -14, 0.1f);

    // The balance walk is slow: start near the far end.
    Place({-14, 1, 13.5f});
    // Full stick over the last part of the beam and onto the platform beyond, where the ground
    // under him is no longer the marker.
    Play({.stick = {{0, 1.8f, {0, 1}}}}, 1.8f);
    EXPECT_GT(Position().z, 14.2f);
    EXPECT_FALSE(Param("Balancing"));
    EXPECT_EQ(hero->groundHit.gameObject->name(), "BeamPlatformB");
}

// ---- wall runs ----------------------------------------------------------------------------------

TEST_F(TrainingYard, wall_run_lasts_three_quarters_of_a_second_then_cools_down_for_three) {
    struct Case {
        const char* name;
        // The wall stands between the two start positions. Heading +z, he has it on his left from
        // x -6.95 and on his right from x -8.05.
        float x;  // start beside the wall, heading +z
        Vec2 stick;
        const char* run;  // the animator bool expected, or null for none
    };
    const Case cases[] = {
        {"wall on the left", -6.95f, {0, 1}, "WallRunL"},
        {"wall on the right", -8.05f, {0, 1}, "WallRunR"},
        {"stick at rest: no wall run", -6.95f, {0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place({c.x, 0, 4});
        Play({}, 0.3f);
        // -1 stands for not seen yet, so the first frame of the run can be told from all later
        // ones.
        float first = -1, last = -1, peak = 0, zAtStart = 0, blockedUntil = -1;
        bool sawRunState = false, ranWhileBlocked = false;
        // Jump at the wall, and once more while the run is cooling down.
        Play({.stick = {{0, 5.0f, c.stick}}, .taps = {{0.3f, "Jump"}, {2.2f, "Jump"}}}, 5.0f, [&] {
            const bool running = Param("WallRunL") || Param("WallRunR");
            if (running && first < 0) {
                first = time;
                zAtStart = Position().z;
            }
            // Counts only the first second after the start, so a second run could not stretch the
            // measured length.
            if (running && first >= 0 && time - first < 1.0f) last = time;
            // Any run later than that second is one that the cool-down should have stopped.
            if (first >= 0 && time - first > 1.0f && running) ranWhileBlocked = true;
            if (!hero->canWallRun) blockedUntil = time;
            sawRunState |= hero->st.IsTag("WallRun");
            peak = std::max(peak, Position().y);
        });
        if (!c.run) {
            EXPECT_LT(first, 0);
            EXPECT_TRUE(hero->canWallRun);
            continue;
        }
        ASSERT_GE(first, 0);
        EXPECT_TRUE(sawRunState);
        EXPECT_NEAR(last - first, 0.75f, 2 * kDt) << "the run ends 0.75 s after its first frame";
        EXPECT_GT(peak, 1.5f) << "carried up the wall at 3 m/s";
        EXPECT_FALSE(ranWhileBlocked) << "the second jump finds the wall run blocked";
        // The 0.75 s of the run plus the 3 s of cool-down, measured from the first frame of the
        // run.
        EXPECT_NEAR(blockedUntil - first, 3.75f, 2 * kDt) << "free again 3.75 s after the run began";
        // Also what the next row relies on: the wall run has to be free again before it starts.
        EXPECT_TRUE(hero->canWallRun);
        EXPECT_GT(zAtStart, 4.0f);
        EXPECT_NEAR(Position().y, 0, 0.05f);
    }
}

// ---- the game state gate ----------------------------------------------------------------------

TEST_F(TrainingYard, game_states_other_than_play_freeze_the_hero_and_mute_the_footsteps) {
    // One hero goes through all the states in turn. Each pass ends back in play, so the next
    // begins with a hero who can move.
    for (auto state : {GameConstants::GameState::LevelPaused, GameConstants::GameState::LevelObjective,
                       GameConstants::GameState::LevelCompleted, GameConstants::GameState::LevelFailed}) {
        SCOPED_TRACE(static_cast<int>(state));
        Play({}, 0.3f);
        GameConstants::currentGameState = state;
        const Vec3 from = Position();
        Play({.stick = {{0, 1.0f, {0, 1}}}, .taps = {{0.3f, "Jump"}, {0.5f, "Punch"}, {0.6f, "Throw"}}},
             1.0f);
        EXPECT_LT(Horizontal(Position() - from), 0.02f);
        EXPECT_NEAR(Position().y, from.y, 0.02f);
        EXPECT_EQ(hero->v, 0);
        EXPECT_FALSE(Param("Jump"));
        EXPECT_FALSE(Param("Attack1"));
        // Five is the full supply, so the throw asked for during the freeze has spent nothing.
        // Since no pass throws, it holds for each state.
        EXPECT_EQ(hero->maxSurrikenContains, 5);
        EXPECT_TRUE(Footsteps().mute);
        // Back in play the same input moves him.
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        // Proves that the freeze ends with the state, and that none of the input given meanwhile
        // is needed to wake him.
        Play({.stick = {{0, 0.5f, {0, 1}}}}, 0.5f);
        EXPECT_GT(Horizontal(Position() - from), 0.5f);
        EXPECT_FALSE(Footsteps().mute);
    }
}

// ---- evasion -------------------------------------------------------------------------------------

TEST_F(TrainingYard, a_double_tap_of_a_direction_evades_that_way_and_anything_else_does_not) {
    struct Case {
        const char* name;
        std::vector<ScriptedControls::Span> track;
        const char* evadeBool;  // null: no evasion
        const char* state;
    };
    // Taps 0.2 s apart count as a double tap and taps 0.8 s apart do not, so the limit lies
    // somewhere between.
    const Case cases[] = {
        {"forward twice", {TapAt(0.1f, "EvadeForward"), TapAt(0.3f, "EvadeForward")}, "Evade_F", "Evade.F"},
        {"back twice", {TapAt(0.1f, "EvadeBack"), TapAt(0.3f, "EvadeBack")}, "Evade_B", "Evade.B"},
        {"left twice", {TapAt(0.1f, "EvadeLeft"), TapAt(0.3f, "EvadeLeft")}, "Evade_L", "Evade.L"},
        {"right twice", {TapAt(0.1f, "EvadeRight"), TapAt(0.3f, "EvadeRight")}, "Evade_R", "Evade.R"},
        {"one tap", {TapAt(0.1f, "EvadeForward")}, nullptr, nullptr},
        {"second tap too late", {TapAt(0.1f, "EvadeForward"), TapAt(0.9f, "EvadeForward")}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh yard for each row, so an earlier control track, evasion or change of place
        // cannot leak into the next.
        Restart();
        Play({}, 0.2f);
        bool raised = false, played = false, anyOther = false;
        Script(c.track, 1.6f, [&] {
            for (const char* b : {"Evade_F", "Evade_B", "Evade_L", "Evade_R"}) {
                // Only the expected bool may rise. In rows without an evasion all four count as
                // others, so any of them fails the row.
                if (c.evadeBool && std::string(b) == c.evadeBool) {
                    raised |= Param(b);
                } else {
                    anyOther |= Param(b);
                }
            }
            if (c.state) played |= hero->st.IsName(c.state);
        });
        EXPECT_FALSE(anyOther);
        if (c.evadeBool) {
            EXPECT_TRUE(raised);
            EXPECT_TRUE(played) << "the evasion is seen";
            // The bool has to fall again by itself, or the animator could start the same evasion
            // anew.
            EXPECT_FALSE(Param(c.evadeBool)) << "cleared once it played";
        } else {
            EXPECT_FALSE(hero->st.IsTag("Evade"));
        }
    }
}

TEST_F(TrainingYard, a_punch_held_past_seventy_percent_chains_the_second_and_a_tap_does_not) {
    struct Case {
        const char* name;
        std::vector<ScriptedControls::Span> track;
        bool second;
    };
    // A second on the button reaches past the 70 percent mark of the first punch, while a tap is
    // over after two frames.
    const Case cases[] = {
        {"held", {{.from = 0, .to = 1.0f, .hold = {"Punch"}}}, true},
        {"tapped", {TapAt(0, "Punch")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Play({}, 0.2f);
        bool first = false, second = false;
        // Collected over all frames, because either punch may have come and gone before the track
        // ends.
        Script(c.track, 1.8f, [&] {
            first |= hero->st.IsName("PunchCombo.Punch1");
            second |= hero->st.IsName("PunchCombo.Punch2");
        });
        EXPECT_TRUE(first);
        EXPECT_EQ(second, c.second);
        EXPECT_FALSE(Param("Attack1"));
    }
}

TEST_F(TrainingYard, a_jump_is_refused_while_jumping_and_while_landing) {
    Play({}, 0.3f);
    // The height of one jump, for comparison.
    float single = 0;
    // Measured on the same hero, so the comparison below does not rest on a fixed height.
    Play({.taps = {{0.05f, "Jump"}}}, 1.6f, [&] { single = std::max(single, Position().y); });
    ASSERT_GT(single, 0.5f);
    struct Case {
        const char* name;
        const char* tag;  // the second press comes on the first frame of this state tag
    };
    for (const Case& c : {Case{"while jumping", "Jump"}, Case{"while landing", "Land"}}) {
        SCOPED_TRACE(c.name);
        Play({}, 0.6f);
        float peak = 0, peakAfter = 0;
        bool pressed = false, airborne = false;
        Play({.taps = {{0.05f, "Jump"}}}, 2.0f, [&] {
            airborne |= !hero->grounded;
            // The jump state counts at once, but the landing state only after he has been in the
            // air, so a landing left over from before the jump does not trigger the press.
            const bool inTag = hero->st.IsTag(c.tag) && (std::string(c.tag) == "Jump" || airborne);
            // The press waits until he is on the ground. A refusal then comes from the state he is
            // in and not simply from being airborne.
            if (!pressed && inTag && hero->grounded) {
                Press("Jump");
                pressed = true;
            }
            peak = std::max(peak, Position().y);
            // Taken only for the landing row. In the other the press comes at the start of the
            // jump, so the height after it is that of the jump itself.
            if (pressed && std::string(c.tag) == "Land") peakAfter = std::max(peakAfter, Position().y);
        });
        ASSERT_TRUE(pressed);
        EXPECT_NEAR(peak, single, 0.05f) << "no second push";
        if (std::string(c.tag) == "Land") {
            EXPECT_LT(peakAfter, 0.1f) << "no new jump from the landing";
        }
    }
}

TEST_F(TrainingYard, the_navigation_agent_rests_during_a_jump_and_wakes_after_the_jump_delay) {
    nb::NavAgent* agent = hero->GetComponent<nb::NavAgent>();
    ASSERT_NE(agent, nullptr);
    Play({}, 0.2f);
    EXPECT_TRUE(agent->IsEnabled());
    // Both stay at -1 until seen. The agent must first go off and then come back on, so being
    // enabled before the jump does not count as waking.
    float offAt = -1, onAgainAt = -1;
    const float start = time;
    Play({.taps = {{0.0f, "Jump"}}}, 2.0f, [&] {
        if (offAt < 0 && !agent->IsEnabled()) offAt = time - start;
        if (offAt >= 0 && onAgainAt < 0 && agent->IsEnabled()) onAgainAt = time - start;
    });
    ASSERT_GE(offAt, 0);
    EXPECT_LT(offAt, 0.1f);
    // Compared with the hero's own delay setting, so the test follows if that value is changed.
    // Two frames of margin cover the sampling at both ends.
    EXPECT_NEAR(onAgainAt - offAt, hero->jumpDelay.seconds, 2 * kDt);
}

TEST_F(TrainingYard, wall_checks_see_low_and_high_walls_only_when_running_at_them) {
    struct Case {
        const char* name;
        Vec3 start;  // facing +z
        Vec2 stick;
        bool low, high;
    };
    // The first and last rows start at the same spot and differ only in the stick, 1 against 0.4,
    // so the pace alone must decide whether the wall is seen.
    const Case cases[] = {
        {"the low wall", {4.5f, 0, 11.3f}, {0, 1}, true, false},
        {"the high wall", {4.5f, 0, 17.3f}, {0, 1}, false, true},
        {"open ground", {0, 0, 20}, {0, 1}, false, false},
        {"the low wall at a walk", {4.5f, 0, 11.3f}, {0, 0.4f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.start);
        Play({}, 0.3f);
        bool low = false, high = false;
        Play({.stick = {{0, 1.0f, c.stick}}}, 1.0f, [&] {
            // The bools may be up for only a few frames, so they are gathered over the whole
            // run-up.
            low |= Param("WallLow");
            high |= Param("WallHigh");
        });
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST_F(TrainingYard, a_jump_at_a_wall_ahead_runs_up_it) {
    // The run wall's face is at x -7.35; the camera swings round so the stick runs at it.
    Place({-5.6f, 0, 10}, -90);
    Play({}, 0.3f);
    bool up = false, sideways = false;
    float peak = 0;
    // The look lasts a single frame and comes before the stick, so the camera has turned to the
    // wall by the time forward is pushed. With the old view, forward would lead him along the
    // wall.
    Script({{.from = 0, .to = kDt, .look = {-45, 0}},
            {.from = kDt, .to = 1.5f, .move = {0, 1}},
            TapAt(0.3f, "Jump")},
           1.5f, [&] {
               // Which run the wall starts (pressed against it the side rays may join in later).
               if (!up && !sideways) {
                   up = Param("WallRunUp");
                   sideways = Param("WallRunL") || Param("WallRunR");
               }
               peak = std::max(peak, Position().y);
           });
    EXPECT_TRUE(up);
    EXPECT_FALSE(sideways);
    // The extra centimetre allows for rounding only: he may touch the face but not go into it.
    EXPECT_GT(Position().x, -7.35f - 0.01f) << "never through the wall";
    EXPECT_GT(peak, 0.8f);
}

TEST_F(TrainingYard, without_a_sound_manager_the_hero_still_moves) {
    Play({}, 0.2f);
    ASSERT_NE(SoundManager::soundInitializer, nullptr) << "the game makes one at start-up";
    engine->Destroy(&SoundManager::soundInitializer->gameObject());
    // One frame lets the destruction take effect, which the next check confirms.
    Play({}, kDt);
    ASSERT_EQ(SoundManager::soundInitializer, nullptr);
    const Vec3 from = Position();
    nb::LogCapture log;
    // Running, jumping and punching all have sounds of their own, so each has to cope with there
    // being no manager.
    Play({.stick = {{0, 1.0f, {0, 1}}}, .taps = {{0.3f, "Jump"}, {0.8f, "Punch"}}}, 1.2f);
    EXPECT_GT(Horizontal(Position() - from), 1.5f);
    EXPECT_FALSE(log.Contains("abandoned"));
}

// Two fingers at once, as on a phone: the left thumb on the stick, the right one dragging the
// camera pad up. The hero walks and the camera pitches.
TEST_F(TrainingYard, stick_and_camera_pad_together_walk_the_hero_and_pitch_the_camera) {
    HeroCamera& rig = *hero->GetComponent<HeroCamera>();
    Play({}, 0.3f);
    nb::Input& input = nb::Input::Of(*engine);
    const auto corners = hud->touchPad->GetComponent<nb::RectTransform>()->ScreenCorners();
    // Starts 120 pixels below the centre of the pad, to leave room for the drag upward.
    Vec2 padAt = (corners[0] + corners[2]) * 0.5f + Vec2(0, -120);
    constexpr int kPadFinger = 2;
    const float pitchBefore = rig.yAngl;
    const Vec3 from = Position();
    bool fingerDown = false;
    Play({.stick = {{0, 1.5f, {0, 1}}}}, 1.5f, [&] {
        if (!fingerDown) {
            input.Feed(nb::InputEvent::Touch(T::TouchDown, kPadFinger, padAt));
            // `time` counts from Restart and stands at 0.3 when this stretch begins. The drag
            // therefore lasts about 0.7 s and covers roughly 160 pixels, 4 in each frame, while
            // the stick stays held to the end.
            fingerDown = true;
        } else if (time < 1.0f) {
            padAt += Vec2(0, 4);
            input.Feed(nb::InputEvent::Touch(T::TouchMove, kPadFinger, padAt));
        }
    });
    input.Feed(nb::InputEvent::Touch(T::TouchUp, kPadFinger, padAt));
    EXPECT_GT(Horizontal(Position() - from), 2.0f) << "the hero walked";
    EXPECT_LT(rig.yAngl, pitchBefore - 5) << "dragging up raised the view";
}

// ---- the camera button ---------------------------------------------------------------------------

TEST_F(TrainingYard, camera_button_toggles_first_and_third_person_and_does_nothing_in_orbit) {
    HeroCamera& rig = *hero->GetComponent<HeroCamera>();
    using C = HeroCamera::CameraState;
    Play({}, 0.3f);
    ASSERT_EQ(rig.camState, C::Orbit) << "a hero standing still is orbited";
    // Tapped while he stands still, so the press must be ignored and not saved up for when he
    // moves.
    Play({.taps = {{0.05f, "CamControl"}}}, 0.2f);
    EXPECT_EQ(rig.camState, C::Orbit);

    C seen[2] = {};
    const float start = time;
    // The stick span outlasts the 1.5 s played, so he is still moving when the second sample is
    // taken; letting go would drop the rig into orbit.
    Play({.stick = {{0, 1.6f, {0, 1}}}, .taps = {{0.4f, "CamControl"}, {1.0f, "CamControl"}}}, 1.5f, [&] {
        const float t = time - start;
        // Each sample is taken well after its tap, 0.2 s after the first and 0.4 s after the
        // second, so the switch has had time to happen.
        if (t > 0.6f && t < 0.7f) seen[0] = rig.camState;
        if (t > 1.4f && t < 1.5f) seen[1] = rig.camState;
    });
    EXPECT_EQ(seen[0], C::FirstPerson);
    EXPECT_EQ(seen[1], C::ThirdPerson);
    // The request flag must have been used up, or the rig would go on switching.
    EXPECT_FALSE(hero->changeCamState);
}

// ---- attacks and the star throw -----------------------------------------------------------------

TEST_F(TrainingYard, punch_plays_the_first_punch_and_clears_attack_once_it_is_done) {
    Play({}, 0.2f);
    bool punched = false;
    Play({.taps = {{0.05f, "Punch"}}}, 1.2f, [&] { punched |= hero->st.IsName("PunchCombo.Punch1"); });
    EXPECT_TRUE(punched);
    EXPECT_TRUE(Heard(&SoundManager::punchSound));
    // Remembers where the list of sounds stood, so that the kick's sound has to come after this
    // point.
    const std::size_t afterPunch = heard.size();
    EXPECT_FALSE(Param("Attack1"));
    bool kicked = false;
    Play({.taps = {{0.05f, "Kick"}}}, 1.2f, [&] { kicked |= hero->st.IsName("KickCombo.Kick1"); });
    EXPECT_TRUE(kicked);
    EXPECT_TRUE(Heard(&SoundManager::kickSound, afterPunch));
    EXPECT_FALSE(Param("Attack2"));
}

TEST_F(TrainingYard, throw_spends_one_star_and_frees_the_hand_after_the_throw_and_none_without_stars) {
    Play({}, 0.2f);
    // 0.15 s after the press: the star is already taken from the supply, although the throw is
    // still going on.
    Play({.taps = {{0.05f, "Throw"}}}, 0.2f);
    EXPECT_EQ(hero->maxSurrikenContains, 4);
    EXPECT_TRUE(hero->isSurrikenThrow);
    EXPECT_TRUE(Heard(&SoundManager::surrikenThrowSound));
    // Takes the time since the press past the 0.6 s that a throw lasts.
    Play({}, 0.6f);
    EXPECT_FALSE(hero->isSurrikenThrow);
    EXPECT_FALSE(Param("Throw")) << "cleared when the throw state (tag Action) plays";

    // With an empty supply the press must not start a throw, raise the bool or push the count
    // below zero.
    hero->maxSurrikenContains = 0;
    Play({.taps = {{0.05f, "Throw"}}}, 0.3f);
    EXPECT_EQ(hero->maxSurrikenContains, 0);
    EXPECT_FALSE(hero->isSurrikenThrow);
    EXPECT_FALSE(Param("Throw"));
}

// ---- weapon selection -----------------------------------------------------------------------------

TEST_F(TrainingYard, select_weapon_draws_the_sword_after_its_draw_time) {
    Play({}, 0.2f);
    // Checked before the draw is over: the mode, the animator bool and the collider have changed,
    // while canDrawHolster is still false because the swap of the models is waiting.
    Play({.taps = {{0.0f, "SelectWeapon"}}}, 0.1f);
    EXPECT_EQ(hero->weaponState, HeroCtrl::WeaponState::Sword);
    EXPECT_EQ(hero->baseState, HeroCtrl::BaseState::Combat);
    EXPECT_TRUE(Param("Sword"));
    EXPECT_TRUE(Heard(&SoundManager::weaponSelectionSound));
    EXPECT_FALSE(hero->canDrawHolster);
    EXPECT_TRUE(hero->weapons.sword_Hand->GetComponent<nb::BoxCollider>()->IsEnabled());
    // By now the draw time is over, so the sword shows in the hand, is gone from the holster, and
    // the next draw is allowed.
    Play({}, 0.3f);
    EXPECT_TRUE(hero->canDrawHolster);
    EXPECT_TRUE(hero->weapons.sword_Hand->GetComponent<nb::MeshRenderer>()->IsEnabled());
    EXPECT_FALSE(hero->weapons.sword_Holster->GetComponent<nb::MeshRenderer>()->IsEnabled());
}

}  // namespace
