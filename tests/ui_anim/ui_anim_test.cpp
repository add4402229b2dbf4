// The small UI animations on plain objects: timing tables of the pulse and the chevrons, the
// frame-counted fade, the self-removal at any time scale and the spin in real time.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "ui_anim/ui_animations.h"

using namespace nb;

namespace {

// Runs the UI animation components in a bare engine, without a scene file or the game's fixture. A
// test builds an object with Make, adds its components, switches it on and steps fixed 60 Hz
// frames, then reads sizes, colours, active flags or angles. Objects under test start inactive, so
// fields and children can be set up before the animation first sees them. RunTo and the fixture's
// clock count unscaled seconds, which lets tests with another time scale tell game time from real
// time.
constexpr float kFrame = 1.0f / 60;

struct UiAnim : ::testing::Test {
    Engine engine;
    float clock = 0;
    // The component types are registered here, before a test body adds one of them.
    UiAnim() { RegisterUiAnimTypes(engine.types()); }
    GameObject* Make(const char* name, bool active = true) {
        GameObject* go = engine.activeScene().CreateObject(name);
        go->SetActive(active);
        return go;
    }
    // Takes an absolute time on the fixture's clock, not a length. The half-frame margin absorbs
    // float drift: for 0.2 it stops after exactly 12 frames. A time already reached runs no frame,
    // so RunTo(0) checks the state activation left.
    void RunTo(float seconds) {
        while (clock + kFrame * 0.5f < seconds) {
            engine.Frame(kFrame);
            clock += kFrame;
        }
    }
};

TEST_F(UiAnim, level_animation_pulses_through_its_three_sizes_and_pictures) {
    GameObject* badge = Make("NewBadge", false);
    auto* rect = badge->AddComponent<RectTransform>();
    auto* image = badge->AddComponent<Image>();
    auto* pulse = badge->AddComponent<LevelAnimation>();
    for (const char* p : {"a", "b", "c"}) {
        Asset<Texture> t;
        t.path = p;
        pulse->animations.push_back(t);
    }
    badge->SetActive(true);
    struct Step {
        float at;
        Vec2 size;
        const char* picture;
    };
    // The pulse climbs a, b, c and comes back through b to a. The first picture lasts 0.2 s and
    // the later ones 0.15 s.
    for (const Step& s : {Step{0, {52, 36}, "a"}, Step{0.2f, {76, 46}, "b"}, Step{0.35f, {90, 56}, "c"},
                          Step{0.5f, {76, 46}, "b"}, Step{0.65f, {52, 36}, "a"}, Step{0.8f, {76, 46}, "b"}}) {
        SCOPED_TRACE(s.at);
        RunTo(s.at);
        EXPECT_EQ(rect->sizeDelta, s.size);
        EXPECT_EQ(image->sprite.path, s.picture);
    }
}

TEST_F(UiAnim, arrow_animations_light_one_child_at_a_time_and_start_over_when_shown_again) {
    GameObject* group = Make("TapHere", false);
    std::vector<GameObject*> chevrons;
    for (int i = 0; i < 3; ++i) {
        chevrons.push_back(engine.activeScene().CreateObject("Chevron", &group->transform()));
        chevrons.back()->SetActive(false);
    }
    group->AddComponent<ArrowAnimations>();
    auto lit = [&] {
        std::string s;
        for (GameObject* c : chevrons) s += c->activeSelf() ? '1' : '0';
        return s;
    };
    group->SetActive(true);
    const char* expected[] = {"100", "010", "001", "100", "010"};
    for (int step = 0; step < 5; ++step) {
        // Samples at 0.1, 0.3, 0.5 and so on, the middle of each 0.2 s step, so a frame of jitter
        // at a switch does not matter.
        RunTo(0.2f * static_cast<float>(step) + 0.1f);
        EXPECT_EQ(lit(), expected[step]) << "step " << step;
    }
    // Hidden with child 1 lit, shown again: it starts at child 0 and child 1 stays lit until
    // the sequence reaches child 2.
    group->SetActive(false);
    RunTo(clock + 1);
    group->SetActive(true);
    RunTo(clock + 0.1f);
    EXPECT_EQ(lit(), "110");
    // Now 0.3 s after showing, the second step has put child 0 out and kept child 1 lit.
    RunTo(clock + 0.2f);
    EXPECT_EQ(lit(), "010");
}

TEST_F(UiAnim, bright_up_clears_in_102_frames_whatever_the_time_scale) {
    for (bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed);
        GameObject* fade = Make("FadeIn", false);
        auto* image = fade->AddComponent<Image>();
        auto* b = fade->AddComponent<BrightUp>();
        b->isDestroyed = destroyed;
        // A fade that followed game time would need four times as many frames at this scale.
        engine.clock().timeScale = 0.25f;
        fade->SetActive(true);
        engine.Frame(kFrame);
        EXPECT_FLOAT_EQ(image->color.a, 1.0f);
        EXPECT_EQ(image->color.r, 0);
        for (int frame = 2; frame <= 102; ++frame) engine.Frame(kFrame);
        // The first frame leaves full alpha and the next 101 take 2.5 of 255 each: 255 - 252.5 =
        // 2.5.
        EXPECT_NEAR(image->color.a, 2.5f / 255, 1e-4);
        EXPECT_TRUE(image->IsEnabled());
        // The raw pointer may dangle after removal, so survival is asked of the Ref.
        const Ref<GameObject> ref(fade);
        engine.Frame(kFrame);  // the 103rd
        engine.Frame(kFrame);  // removal happens at the end of a frame
        if (destroyed) {
            EXPECT_FALSE(ref.Get());
        } else {
            ASSERT_TRUE(ref.Get());
            EXPECT_FALSE(image->IsEnabled());
            EXPECT_TRUE(fade->activeSelf());
        }
        engine.clock().timeScale = 1;
    }
}

TEST_F(UiAnim, disable_me_acts_after_its_time_in_game_time) {
    struct Case {
        float timeScale;
        bool destroy;
        float realSeconds;
    };
    // Time scale times real seconds gives 2 game seconds in each case, such as 0.5 * 4 or 2 * 1.
    for (const Case c : {Case{1, true, 2}, Case{0.5f, true, 4}, Case{0.5f, false, 4}, Case{2, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.timeScale << " " << c.destroy);
        engine.clock().timeScale = c.timeScale;
        GameObject* effect = Make("Effect", false);
        effect->AddComponent<DisableMe>()->destroy = c.destroy;
        const Ref<GameObject> ref(effect);
        const float from = clock;
        effect->SetActive(true);
        // Checks 0.1 real seconds before and after the due moment, so acting too early fails as
        // well as too late.
        RunTo(from + c.realSeconds - 0.1f);
        ASSERT_TRUE(ref.Get());
        EXPECT_TRUE(effect->activeSelf());
        RunTo(from + c.realSeconds + 0.1f);
        if (c.destroy) {
            EXPECT_FALSE(ref.Get());
        } else {
            ASSERT_TRUE(ref.Get());
            EXPECT_FALSE(effect->activeSelf());
        }
    }
}

TEST_F(UiAnim, button_animation_spins_once_in_two_real_seconds_at_half_time_scale) {
    engine.clock().timeScale = 0.5f;
    GameObject* button = Make("PlayButton", false);
    button->AddComponent<ButtonAnimation>();
    button->SetActive(true);
    RunTo(1.0f);
    const float halfway = button->transform().localEulerAngles().z;
    EXPECT_GT(std::fabs(halfway), 1.0f) << "turning";
    // At half scale 2.1 real seconds are 1.05 game seconds, so a spin in game time would still be
    // about halfway here.
    RunTo(2.1f);
    EXPECT_NEAR(glm::length(button->transform().localEulerAngles()), 0, 1e-3) << "one turn done, reset";
    RunTo(3.0f);
    EXPECT_NEAR(glm::length(button->transform().localEulerAngles()), 0, 1e-3) << "and it stays";
}

}  // namespace
