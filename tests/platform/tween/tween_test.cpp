/*
 * Checks easing curves as plain functions and then runs tweens on a live engine. MoveTo, MoveFrom
 * and RotateBy take a table of named options and start a tween that engine frames advance, so a
 * test starts one, runs some time and reads the transform. When a tween ends it calls a method by
 * name on a component, here Listener, whose counters show how often that happened and with what
 * argument.
 */
#include <gtest/gtest.h>

#include "platform/kits/tween/tween.h"

using namespace nb;
using namespace nb::tween;

TEST(Easing, table_of_curves_at_start_middle_end) {
    struct Case {
        const char* name;
        float mid;
    };
    // Values at the halfway point: easeInCubic gives 0.5 cubed, 0.125, and easeOutExpo gives 1 -
    // 2^-5, 0.96875. The upper-case row shows that the lookup ignores case.
    const Case cases[] = {{"linear", 0.5f},          {"easeInQuad", 0.25f},
                          {"easeOutQuad", 0.75f},    {"easeInOutQuad", 0.5f},
                          {"easeInCubic", 0.125f},   {"easeOutCubic", 0.875f},
                          {"easeOutExpo", 0.96875f}, {"easeInExpo", 0.03125f},
                          {"easeInOutSine", 0.5f},   {"easeOutBounce", 0.765625f},
                          {"EASEOUTEXPO", 0.96875f}};
    for (const Case& c : cases) {
        const auto e = EaseByName(c.name);
        ASSERT_TRUE(e) << c.name;
        EXPECT_NEAR(Evaluate(*e, 0), 0, 1e-5) << c.name;
        EXPECT_NEAR(Evaluate(*e, 0.5f), c.mid, 1e-4) << c.name;
        EXPECT_NEAR(Evaluate(*e, 1), 1, 1e-5) << c.name;
    }
    // For these curves only the two ends are pinned down, so their shape in between may change
    // without failing the test.
    for (const char* n : {"spring", "easeOutBack", "easeInElastic", "punch", "easeInOutBounce"}) {
        const auto e = EaseByName(n);
        ASSERT_TRUE(e) << n;
        EXPECT_NEAR(Evaluate(*e, 0), 0, 1e-4) << n;
        EXPECT_NEAR(Evaluate(*e, 1), 1, 1e-4) << n;
    }
    // An unknown name gives an empty result, which callers must check before using it, as the
    // loops above do.
    EXPECT_FALSE(EaseByName("wobble"));
}

namespace {
class Listener : public Component {
    NB_COMPONENT(Listener)
    int completions = 0;
    // Starts at -1 so that a callback that never ran cannot be mistaken for one that was given a
    // real argument.
    int lastArg = -1;
    void hideObject() { ++completions; }
    void withArg(int v) {
        ++completions;
        lastArg = v;
    }
    // Registers the methods under the strings that the tests pass as "oncomplete"; a method that
    // is renamed in only one place would no longer be found.
    static void Describe(TypeBuilder<Listener>& t) {
        t.Method("hideObject", &Listener::hideObject).Method("withArg", &Listener::withArg);
    }
};

struct TweenFixture : ::testing::Test {
    Engine engine;
    GameObject* go = engine.activeScene().CreateObject("Dialog");
    // Sits on the object that most tests tween, so the callback finds it there without a separate
    // target.
    Listener* listener = go->AddComponent<Listener>();
    // Steps whole frames until the time is used up, so it can run up to about a frame longer than
    // asked. Checks in mid-tween therefore need some tolerance.
    void Run(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds; t += dt) engine.Frame(dt);
    }
};
}  // namespace

TEST_F(TweenFixture, move_to_reaches_target_keeps_other_axes_and_completes_once) {
    go->transform().SetPosition({1, 2, 3});
    MoveTo(*go, {{"x", 10},
                 {"time", 1.25f},
                 {"easetype", std::string("linear")},
                 {"oncomplete", std::string("hideObject")}});
    Run(0.6f);
    // After 0.6 of 1.25 s a linear tween is 0.48 of the way from 1 to 10, about 5.32. It moves
    // 0.12 per frame, so the tolerance covers roughly three frames.
    EXPECT_NEAR(go->transform().position().x, 1 + 9 * 0.48f, 0.4f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(go->transform().position().x, 10);
    EXPECT_FLOAT_EQ(go->transform().position().y, 2);
    EXPECT_FLOAT_EQ(go->transform().position().z, 3);
    // Runs on well after the end, so a second completion call would be counted.
    Run(1.0f);
    EXPECT_EQ(listener->completions, 1);
    EXPECT_EQ(go->GetComponent<Tweener>(), nullptr) << "the tween removes itself";
}

TEST_F(TweenFixture, move_from_starts_at_the_given_point_and_returns) {
    go->transform().SetPosition({5, 5, 0});
    MoveFrom(*go, {{"y", 0}, {"time", 2.0f}});
    // Read before any frame has run: the jump to the start happens inside the MoveFrom call.
    EXPECT_FLOAT_EQ(go->transform().position().y, 0) << "jumps to the start at once";
    Run(2.2f);
    EXPECT_FLOAT_EQ(go->transform().position().y, 5);
    EXPECT_FLOAT_EQ(go->transform().position().x, 5);
}

TEST_F(TweenFixture, delay_is_respected) {
    MoveTo(*go, {{"x", 1}, {"time", 0.5f}, {"delay", 1.0f}, {"easetype", std::string("linear")}});
    // Still short of the 1 s delay, so nothing may have moved. The next run brings the total to
    // 1.7 s, past the end at 1.5 s.
    Run(0.9f);
    EXPECT_FLOAT_EQ(go->transform().position().x, 0);
    Run(0.8f);
    EXPECT_FLOAT_EQ(go->transform().position().x, 1);
}

TEST_F(TweenFixture, scaled_tweens_freeze_at_time_scale_zero_unscaled_ones_run) {
    GameObject* button = engine.activeScene().CreateObject("Button");
    engine.clock().timeScale = 0;
    MoveTo(*go, {{"x", 1}, {"time", 0.5f}});
    // Here z counts whole turns, so 1.0 is 360 degrees in 2 s, or 3 degrees a frame. Halfway is
    // 180, and the tolerance of 12 allows four frames. The button has no Listener, so the callback
    // names go as its target.
    RotateBy(*button, {{"z", 1.0f},
                       {"time", 2.0f},
                       {"ignoretimescale", true},
                       {"easetype", std::string("linear")},
                       {"oncomplete", std::string("withArg")},
                       {"oncompletetarget", go},
                       {"oncompleteparams", 4}});
    Run(1.0f);
    EXPECT_FLOAT_EQ(go->transform().position().x, 0);
    EXPECT_NEAR(button->transform().localEulerAngles().z, 180, 12);
    Run(1.2f);
    EXPECT_LT(Angle(button->transform().localRotation(), kIdentity), 0.01f)
        << "a whole turn ends where it began";
    EXPECT_EQ(listener->completions, 1);
    EXPECT_EQ(listener->lastArg, 4);
}

TEST_F(TweenFixture, destroyed_object_ends_its_tween_quietly) {
    MoveTo(*go, {{"x", 1}, {"time", 0.5f}, {"oncomplete", std::string("hideObject")}});
    // Destroyed before the first frame, while the tween is still pending. After the run neither go
    // nor listener may be used, so the test looks only at the scene's object count.
    engine.Destroy(go);
    Run(1.0f);
    EXPECT_EQ(engine.activeScene().ObjectCount(), 0u);
}
