// The animator's state machine against a small fixture controller.
#include <cmath>

#include "anim_fixture.h"

using namespace nb;
using namespace animtest;

namespace {

// The clips of the fixture last 1 s, so a frame adds 0.1 to the normalised time of their states.
// The exit time 0.75 falls between two frame ends, which lets the tests see how the rest of a
// frame is spent.
constexpr float kDt = 0.1f;

// Idle --Go(trigger)--> Combo.Strike1 --exit 0.75--> Combo.slash2.5 --exit 1--> Idle
// Idle --Speed > 0.5--> Walk --Speed < 0.5--> Idle; any state --Hurt--> Hurt (not restarted)
// Timed (looping) --exit 0.75 if Flag--> Idle; Once (one-shot) --exit 0.5 if Flag--> Idle
const char* kFixture = R"({
  "parameters": [
    {"name": "Go", "type": "trigger"}, {"name": "Hurt", "type": "trigger"},
    {"name": "Speed", "type": "float"}, {"name": "Flag", "type": "bool"}, {"name": "Mode", "type": "int"},
    {"name": "Stay", "type": "trigger"}
  ],
  "layers": [{
    "name": "Base", "defaultState": "Idle",
    "states": [
      {"name": "Idle", "tag": "Calm", "motion": "test/loop",
       "transitions": [
         {"to": "Combo", "conditions": [["Go", "If"]], "duration": 0},
         {"to": "Walk", "conditions": [["Speed", "Greater", 0.5]], "duration": 0.2},
         {"to": "Timed", "conditions": [["Mode", "Equals", 1]], "duration": 0},
         {"to": "Once", "conditions": [["Mode", "Equals", 2]], "duration": 0}]},
      {"name": "Walk", "tag": "Moving", "motion": "test/loop",
       "transitions": [{"to": "Idle", "conditions": [["Speed", "Less", 0.5]], "duration": 0.2}]},
      {"name": "Timed", "motion": "test/loop",
       "transitions": [{"to": "Idle", "exitTime": 0.75, "duration": 0, "conditions": [["Flag", "If"]]}]},
      {"name": "Once", "motion": "test/once",
       "transitions": [{"to": "Idle", "exitTime": 0.5, "duration": 0, "conditions": [["Flag", "If"]]}]},
      {"name": "Hurt", "tag": "Hit", "motion": "test/once",
       "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0}]}
    ],
    "machines": [{
      "name": "Combo", "defaultState": "Strike1",
      "states": [
        {"name": "Strike1", "tag": "Attack1", "motion": "test/once",
         "transitions": [{"to": "slash2.5", "exitTime": 0.75, "duration": 0}]},
        {"name": "slash2", "tag": "Wrong", "motion": "test/once"},
        {"name": "slash2.5", "tag": "Attack1", "motion": "test/once",
         "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0}]}
      ]}],
    "anyState": [{"to": "Hurt", "conditions": [["Hurt", "If"]], "duration": 0}]
  }]
})";

// Every test starts from the same point: an animator on the fixture controller, one frame into
// Idle. A test then sets parameters, runs whole frames and asks Now() where the machine stands.
// Parameters take effect on the state only when a frame runs, so the order of setting and stepping
// matters.
class StateMachine : public ::testing::Test {
  protected:
    void SetUp() override {
        // The states refer to these clips as test/loop and test/once, so both are stored before
        // the controller is made.
        PutClip(engine, MakeClip("loop", 1.0f, true));
        PutClip(engine, MakeClip("once", 1.0f, false));
        anim = MakeAnimated(engine, PutController(engine, "fixture", kFixture));
        // Enters the default state, which is why Idle starts at 0.1 in the tests.
        engine.Frame(kDt);
    }
    // Returns a copy for layer 0. It does not follow the animator, so it has to be asked again
    // after each frame.
    AnimatorStateInfo Now() const { return anim->GetCurrentAnimatorStateInfo(0); }

    Engine engine;
    // Set in SetUp; the animator belongs to an object in the engine's scene and is not deleted
    // here.
    Animator* anim = nullptr;
};

}  // namespace

TEST_F(StateMachine, starts_in_the_default_state_with_its_tag_and_time_growing) {
    EXPECT_TRUE(Now().IsName("Idle"));
    EXPECT_TRUE(Now().IsTag("Calm"));
    EXPECT_NEAR(Now().normalizedTime, 0.1f, 1e-4f);
    // Twenty frames on top of the one from SetUp, hence 2.1.
    RunFor(engine, 2.0f, kDt);
    EXPECT_NEAR(Now().normalizedTime, 2.1f, 1e-3f) << "normalised time keeps growing past 1 on loops";
    EXPECT_TRUE(Now().loop);
    EXPECT_FLOAT_EQ(Now().length, 1.0f);
}

TEST_F(StateMachine, trigger_fires_one_transition_and_is_consumed) {
    anim->SetTrigger("Go");
    EXPECT_TRUE(anim->GetTrigger("Go"));
    // The transition has duration 0, so the switch is complete within this one frame.
    engine.Frame(kDt);
    EXPECT_TRUE(Now().IsName("Combo.Strike1"));
    EXPECT_FALSE(anim->GetTrigger("Go")) << "the transition that used the trigger consumes it";
    // The combo runs to its end and returns to Idle without firing again.
    RunFor(engine, 2.0f, kDt);
    EXPECT_TRUE(Now().IsName("Idle"));
    // Another second in Idle would start the combo again if the trigger were still set.
    RunFor(engine, 1.0f, kDt);
    EXPECT_TRUE(Now().IsName("Idle"));
}

TEST_F(StateMachine, unused_trigger_stays_set_until_reset) {
    // The controller declares this trigger but no transition uses it, so only ResetTrigger can
    // clear it.
    anim->SetTrigger("Stay");
    RunFor(engine, 0.5f, kDt);
    EXPECT_TRUE(anim->GetTrigger("Stay"));
    anim->ResetTrigger("Stay");
    EXPECT_FALSE(anim->GetTrigger("Stay"));
}

TEST_F(StateMachine, sub_machine_state_answers_full_and_short_name_never_a_split_one) {
    anim->SetTrigger("Go");
    engine.Frame(kDt);
    // Strike1 (1 s, one-shot) leaves at 0.75 for slash2.5.
    RunFor(engine, 0.7f, kDt);
    const AnimatorStateInfo s = Now();
    ASSERT_TRUE(s.IsName("slash2.5")) << s.fullName();
    EXPECT_TRUE(s.IsName("Combo.slash2.5"));
    // The dot in "slash2.5" is part of the state's name. The fixture also holds a real state
    // "slash2", so code that cut names at the last dot would find the wrong one.
    EXPECT_FALSE(s.IsName("Combo.slash2"));
    EXPECT_FALSE(s.IsName("slash2"));
    EXPECT_FALSE(s.IsName("Combo"));
    EXPECT_TRUE(s.IsTag("Attack1"));
    EXPECT_FALSE(s.IsTag("Wrong"));
    // The full path and the short name hash differently, so callers must compare each hash with
    // the matching form of the name.
    EXPECT_EQ(s.fullPathHash, Animator::StringToHash("Combo.slash2.5"));
    EXPECT_EQ(s.shortNameHash, Animator::StringToHash("slash2.5"));
}

TEST_F(StateMachine, exit_time_transition_lands_at_the_exit_time_and_carries_the_overshoot) {
    anim->SetBool("Flag", true);
    anim->SetInteger("Mode", 1);
    engine.Frame(kDt);  // Idle -> Timed at the start of the frame, then 0.1 s of Timed
    // Mode has to be cleared now, or Idle would send the machine straight back to Timed after the
    // exit under test.
    anim->SetInteger("Mode", 0);
    ASSERT_TRUE(Now().IsName("Timed"));
    EXPECT_NEAR(Now().normalizedTime, 0.1f, 1e-4f);
    RunFor(engine, 0.6f, kDt);
    EXPECT_TRUE(Now().IsName("Timed"));
    EXPECT_NEAR(Now().normalizedTime, 0.7f, 1e-4f);
    engine.Frame(kDt);  // crosses 0.75 mid-frame: the rest of the frame plays Idle
    EXPECT_TRUE(Now().IsName("Idle"));
    // The frame runs from 0.7 to 0.8 and the exit lies at 0.75, so 0.05 s is left over for Idle.
    // Dropping it would make the timing depend on the frame length.
    EXPECT_NEAR(Now().normalizedTime, 0.05f, 1e-4f);
}

TEST_F(StateMachine, looping_exit_time_waits_for_the_next_loop_when_conditions_fail_at_the_crossing) {
    anim->SetInteger("Mode", 1);
    engine.Frame(kDt);
    anim->SetInteger("Mode", 0);
    RunFor(engine, 1.0f, kDt);  // past 0.75 with Flag false: stays
    ASSERT_TRUE(Now().IsName("Timed"));
    // Timed stands at 1.1 here, with the exit of this state's first loop behind it. A looping
    // state tests its conditions only when it crosses 0.75, 1.75 and so on, so setting the flag
    // late does not free it at once.
    anim->SetBool("Flag", true);
    RunFor(engine, 0.5f, kDt);  // 1.6: not yet at 1.75
    EXPECT_TRUE(Now().IsName("Timed"));
    RunFor(engine, 0.2f, kDt);  // crosses 1.75
    EXPECT_TRUE(Now().IsName("Idle"));
    // 1.8 reached, less the crossing at 1.75.
    EXPECT_NEAR(Now().normalizedTime, 0.05f, 1e-4f);
}

TEST_F(StateMachine, one_shot_stays_eligible_after_its_exit_time) {
    anim->SetInteger("Mode", 2);
    engine.Frame(kDt);
    anim->SetInteger("Mode", 0);
    // Ends at 1.6, long past the exit time of 0.5, with Flag still false.
    RunFor(engine, 1.5f, kDt);
    ASSERT_TRUE(Now().IsName("Once"));
    EXPECT_GT(Now().normalizedTime, 1.0f) << "non-looping states keep counting past their end";
    anim->SetBool("Flag", true);
    // A one-shot state has no later loop to wait for, so once past its exit time it leaves in the
    // first frame in which the conditions hold. If it had to cross the exit time again, it would
    // be stuck.
    engine.Frame(kDt);
    EXPECT_TRUE(Now().IsName("Idle"));
}

TEST_F(StateMachine, timed_transition_blends_and_reports_next_state) {
    anim->SetFloat("Speed", 1);
    engine.Frame(kDt);
    EXPECT_TRUE(anim->IsInTransition(0));
    // The source state stays the current one until the blend ends, and the target shows only as
    // the next state.
    EXPECT_TRUE(Now().IsName("Idle"));
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Walk"));
    // One frame of 0.1 s out of the 0.2 s blend.
    EXPECT_NEAR(anim->GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 1e-4f);
    engine.Frame(kDt);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_TRUE(Now().IsName("Walk"));
    EXPECT_TRUE(Now().IsTag("Moving"));
    // With no transition running there is no next state, and the info says so through valid().
    EXPECT_FALSE(anim->GetNextAnimatorStateInfo(0).valid());
}

TEST_F(StateMachine, any_state_transition_interrupts_from_everywhere_but_never_restarts_itself) {
    anim->SetFloat("Speed", 1);
    // Half of the 0.2 s blend to Walk, so the trigger arrives in the middle of it.
    engine.Frame(kDt);
    ASSERT_TRUE(anim->IsInTransition(0));
    anim->SetTrigger("Hurt");
    engine.Frame(kDt);
    EXPECT_TRUE(Now().IsName("Hurt")) << "any-state transitions interrupt a running blend";
    // Hurt is at about 0.6 after this, still short of its own exit at 1.0, so a restart is the
    // only thing that could bring its time down.
    RunFor(engine, 0.5f, kDt);
    anim->SetTrigger("Hurt");
    engine.Frame(kDt);
    EXPECT_TRUE(Now().IsName("Hurt"));
    // Undisturbed, the time is about 0.7; a restart in this frame would show 0.1.
    EXPECT_GT(Now().normalizedTime, 0.55f) << "a state is not restarted by its own any-state transition";
    EXPECT_TRUE(anim->GetTrigger("Hurt")) << "a trigger no transition took is kept";
}

TEST_F(StateMachine, play_and_cross_fade_switch_at_the_next_evaluation) {
    anim->Play("Timed");
    // Play only records the request. Code that reads the state straight after calling it still
    // sees the old one.
    EXPECT_TRUE(Now().IsName("Idle"));
    engine.Frame(kDt);
    EXPECT_TRUE(Now().IsName("Timed"));
    // Longer than one frame, so the fade is still running when the next Play cuts it off.
    anim->CrossFadeInFixedTime("Combo.Strike1", 0.3f);
    engine.Frame(kDt);
    EXPECT_TRUE(anim->IsInTransition(0));
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Strike1"));
    anim->Play("Timed", 0, 0.5f);
    engine.Frame(kDt);
    EXPECT_FALSE(anim->IsInTransition(0));
    // Starts at the given 0.5 and then plays the frame's 0.1.
    EXPECT_NEAR(Now().normalizedTime, 0.6f, 1e-4f);
}

TEST_F(StateMachine, absent_parameters_and_states_are_harmless) {
    LogCapture cap;
    anim->SetFloat("AxisX", 1);
    anim->SetFloat("MouseX", 1, 0.6f, 0.016f);
    anim->SetBool("Grounded", true);
    anim->SetInteger("Nope", 3);
    anim->SetTrigger("Nope");
    anim->SetBool("Speed", true);  // wrong type: ignored like an absent one
    EXPECT_EQ(anim->GetFloat("AxisX"), 0.0f);
    EXPECT_FALSE(anim->GetBool("Grounded"));
    EXPECT_EQ(anim->GetFloat("Speed"), 0.0f);
    // This has to come before the calls to Play below, because a missing state is logged while a
    // missing parameter is not.
    EXPECT_TRUE(cap.Lines().empty()) << "setting a parameter the controller lacks is a silent no-op";
    anim->Play("Missing");
    anim->Play("Missing");
    // Two calls and one line: the warning for a missing state is not repeated, so a call made
    // every frame would not flood the log.
    EXPECT_EQ(cap.Count("no state 'Missing'"), 1);
    engine.Frame(kDt);
    // A refused Play leaves the machine where it was.
    EXPECT_TRUE(Now().IsName("Idle"));
}

TEST(Animator, damped_float_closes_the_gap_by_e_to_minus_dt_over_damp_time) {
    struct Case {
        float damp, step;
        int steps;
    };
    // Rows pair up different step sizes over the same total time: 0.15 s at damping 0.15 gives 1 -
    // 1/e, about 0.632, in one step or in nine. The single step of 1.67 s is far longer than its
    // damping time and must come close to 1 without going over it.
    const Case cases[] = {{0.15f, 1 / 60.0f, 9}, {0.15f, 0.15f, 1},       {0.6f, 1 / 60.0f, 60},
                          {0.6f, 0.05f, 20},     {0.15f, 100 / 60.0f, 1}, {1.0f, 0.5f, 6}};
    Engine engine;
    PutClip(engine, MakeClip("loop", 1.0f, true));
    Animator* a = MakeAnimated(
        engine, PutController(engine, "f", R"({"parameters": [{"name": "AxisY", "type": "float"}],
        "layers": [{"states": [{"name": "S", "motion": "test/loop"}]}]})"));
    for (const Case& c : cases) {
        // The cases share one animator, so each starts by setting 0 without damping.
        a->SetFloat("AxisY", 0);
        // No frame is run: the damped call moves the value at once, by the time step passed to it.
        for (int i = 0; i < c.steps; ++i) a->SetFloat("AxisY", 1, c.damp, c.step);
        const float expected = 1 - std::exp(-c.step * static_cast<float>(c.steps) / c.damp);
        EXPECT_NEAR(a->GetFloat("AxisY"), expected, 1e-4f) << "damp " << c.damp << " step " << c.step;
    }
    // Same total time, any number of steps: the same value.
    a->SetFloat("AxisY", 0);
    a->SetFloat("AxisY", 1, 0.3f, 0.3f);
    const float once = a->GetFloat("AxisY");
    a->SetFloat("AxisY", 0);
    for (int i = 0; i < 30; ++i) a->SetFloat("AxisY", 1, 0.3f, 0.01f);
    EXPECT_NEAR(a->GetFloat("AxisY"), once, 1e-4f);
    // A damping time of 0 cannot go through the formula, which divides by it.
    a->SetFloat("AxisY", -2, 0, 0.01f);
    EXPECT_EQ(a->GetFloat("AxisY"), -2.0f) << "no damping time: set at once";
}

TEST(Animator, controller_swap_keeps_shared_parameters_and_restarts_layers) {
    Engine engine;
    PutClip(engine, MakeClip("loop", 1.0f, true));
    // The two controllers share AxisX and Grounded with equal types. RandomM changes from int to
    // float, Sword exists only here, and Climb only in the other one.
    auto base = PutController(engine, "base", R"({
      "parameters": [{"name": "AxisX", "type": "float"}, {"name": "Grounded", "type": "bool"},
                     {"name": "RandomM", "type": "int"}, {"name": "Sword", "type": "bool"}],
      "layers": [{"states": [{"name": "MoveTree", "motion": "test/loop"}]}, {"name": "FeetIK", "weight": 0.3,
                  "states": [{"name": "Empty"}]}]})");
    auto climb = PutController(engine, "climb", R"({
      "parameters": [{"name": "AxisX", "type": "float"}, {"name": "Grounded", "type": "bool"},
                     {"name": "RandomM", "type": "float", "default": 7}, {"name": "Climb", "type": "bool", "default": true}],
      "layers": [{"states": [{"name": "Hang", "motion": "test/loop"}]}]})");
    Animator* a = MakeAnimated(engine, base);
    a->SetFloat("AxisX", 0.4f);
    a->SetBool("Grounded", true);
    a->SetInteger("RandomM", 2);
    a->SetBool("Sword", true);
    // Moves the weight away from the controller's 0.3, so the last check can tell a restart from a
    // value carried over.
    a->SetLayerWeight(1, 1);
    RunFor(engine, 0.5f, kDt);
    a->SetRuntimeAnimatorController(climb);
    EXPECT_EQ(a->runtimeAnimatorController(), climb);
    EXPECT_FLOAT_EQ(a->GetFloat("AxisX"), 0.4f);
    EXPECT_TRUE(a->GetBool("Grounded"));
    EXPECT_FLOAT_EQ(a->GetFloat("RandomM"), 7.0f) << "same name, other type: the new default";
    EXPECT_TRUE(a->GetBool("Climb"));
    // Sword is not in the new controller, and a parameter that is absent reads as false.
    EXPECT_FALSE(a->GetBool("Sword"));
    EXPECT_EQ(a->layerCount(), 1);
    engine.Frame(kDt);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Hang"));
    // A layer that kept its clock would show 0.6 here.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4f);
    a->SetRuntimeAnimatorController(base);
    // The value has lived through two swaps, as both controllers declare it as a float.
    EXPECT_FLOAT_EQ(a->GetFloat("AxisX"), 0.4f);
    // The type changes again on the way back, so neither the earlier 2 nor the 7 is kept.
    EXPECT_EQ(a->GetInteger("RandomM"), 0);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.3f) << "layer weights restart from the controller";
}

TEST(Animator, disabling_restarts_unless_told_to_keep_state) {
    Engine engine;
    PutClip(engine, MakeClip("loop", 1.0f, true));
    auto ctl = PutController(engine, "c", R"({"parameters": [{"name": "On", "type": "bool"}],
      "layers": [{"states": [{"name": "A", "motion": "test/loop", "transitions": [{"to": "B", "conditions": [["On", "If"]], "duration": 0}]},
                             {"name": "B", "motion": "test/loop"}]}]})");
    Animator* a = MakeAnimated(engine, ctl);
    a->SetBool("On", true);
    // On is set before the first frame, so the machine goes to B at the start of it and B gets all
    // 0.3 s.
    RunFor(engine, 0.3f, kDt);
    a->SetEnabled(false);
    RunFor(engine, 0.3f, kDt);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-4f)
        << "a disabled animator does not advance";
    a->SetEnabled(true);
    engine.Frame(kDt);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
    // The restart clears the parameters as well as the state; with On still true, A would have led
    // to B in this very frame.
    EXPECT_FALSE(a->GetBool("On"));
    // Must be set before the animator is disabled below, since it decides what that disabling
    // loses.
    a->keepStateOnDisable = true;
    a->SetBool("On", true);
    RunFor(engine, 0.2f, kDt);
    a->SetEnabled(false);
    a->SetEnabled(true);
    engine.Frame(kDt);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
}

TEST(Animator, relative_duration_is_a_share_of_the_source_state_length) {
    Engine engine;
    PutClip(engine, MakeClip("long", 2.0f, true));
    // With fixedDuration off, the 0.5 is a fraction of the source state and not seconds. The
    // offset is where B starts, in its own normalised time.
    auto ctl = PutController(engine, "c", R"({"parameters": [{"name": "Go", "type": "trigger"}],
      "layers": [{"states": [
        {"name": "A", "motion": "test/long", "speed": 2,
         "transitions": [{"to": "B", "conditions": [["Go", "If"]], "duration": 0.5, "fixedDuration": false, "offset": 0.25}]},
        {"name": "B", "motion": "test/long"}]}]})");
    Animator* a = MakeAnimated(engine, ctl);
    engine.Frame(kDt);
    a->SetTrigger("Go");
    // A lasts 2 s at speed 2, i.e. 1 s: half of it is 0.5 s of blending.
    RunFor(engine, 0.4f, kDt);
    EXPECT_TRUE(a->IsInTransition(0));
    // B runs at normal speed over 2 s, so 0.4 s adds 0.2 to its offset of 0.25; A's speed of 2 has
    // no part in it.
    EXPECT_NEAR(a->GetNextAnimatorStateInfo(0).normalizedTime, 0.25f + 0.4f / 2.0f, 1e-4f);
    RunFor(engine, 0.2f, kDt);
    EXPECT_FALSE(a->IsInTransition(0));
}

TEST(Animator, blend_tree_weights_follow_parameters) {
    Engine engine;
    auto fast = MakeClip("fast", 0.5f, true);
    // A single key holds the bone at one angle for the whole clip, so the angle seen depends on
    // the blend weight alone and not on the time.
    fast->curves[0].rotation.keys = {Euler(0, 90, 0)};
    auto slow = MakeClip("slow", 1.5f, true);
    slow->curves[0].rotation.keys = {kIdentity};
    PutClip(engine, fast);
    PutClip(engine, slow);
    // The 1D children are listed with the higher threshold first, so the result must not rely on
    // their order in the file.
    auto ctl = PutController(
        engine, "c", R"({"parameters": [{"name": "X", "type": "float"}, {"name": "Y", "type": "float"}],
      "layers": [{"states": [
        {"name": "Line", "motion": {"blend": "1D", "parameter": "X", "children": [
            {"threshold": 1, "motion": "test/fast"}, {"threshold": 0, "motion": "test/slow"}]}},
        {"name": "Plane", "motion": {"blend": "2D", "parameters": ["X", "Y"], "children": [
            {"position": [0, 0], "motion": "test/slow"}, {"position": [0, 1], "motion": "test/fast"},
            {"position": [1, 0], "motion": "test/slow"}]}}]}]})");
    Animator* a = MakeAnimated(engine, ctl);
    Transform* bone = a->transform().Find("Bone");
    struct Case {
        float x, y;
        float yaw;  // expected bone yaw: 90 x weight of "fast"
        float length;
    };
    // Length is blended like the pose: at x = 0.5 it is half of 0.5 plus half of 1.5, which is
    // 1.0. An x of -3 lies below the lowest threshold and has to give the pure slow clip.
    for (const Case& c :
         {Case{0, 0, 0, 1.5f}, Case{1, 0, 90, 0.5f}, Case{0.5f, 0, 45, 1.0f}, Case{-3, 0, 0, 1.5f}}) {
        a->SetFloat("X", c.x);
        engine.Frame(kDt);
        EXPECT_NEAR(glm::degrees(glm::angle(bone->localRotation())), c.yaw, 0.5f) << "x " << c.x;
        EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).length, c.length, 1e-4f);
    }
    // Takes effect in the frame run by the first case below.
    a->Play("Plane");
    for (const Case& c :
         {Case{0, 1, 90, 0.5f}, Case{0, 0.5f, 45, 1.0f}, Case{1, 0, 0, 1.5f}, Case{0, 0, 0, 1.5f}}) {
        a->SetFloat("X", c.x);
        a->SetFloat("Y", c.y);
        engine.Frame(kDt);
        EXPECT_NEAR(glm::degrees(glm::angle(bone->localRotation())), c.yaw, 0.5f) << c.x << "," << c.y;
    }
}

TEST(Animator, override_layer_blends_its_masked_bones_by_weight) {
    Engine engine;
    auto a0 = MakeClip("base", 1.0f, true);
    a0->curves[0].rotation.keys = {kIdentity};
    // One curve object serves both clips. push_back stores a copy, so changing its key later for
    // the second clip leaves the first one alone.
    TransformCurve other;
    other.path = "Other";
    other.rotation.keys = {kIdentity};
    a0->curves.push_back(other);
    auto a1 = MakeClip("upper", 1.0f, true);
    a1->curves[0].rotation.keys = {Euler(0, 80, 0)};
    other.rotation.keys = {Euler(0, 80, 0)};
    a1->curves.push_back(other);
    PutClip(engine, a0);
    PutClip(engine, a1);
    auto ctl = PutController(engine, "c", R"({"layers": [
        {"states": [{"name": "B", "motion": "test/base"}]},
        {"name": "Upper", "weight": 0.5, "mask": ["Bone"], "states": [{"name": "U", "motion": "test/upper"}]}]})");
    Animator* a = MakeAnimated(engine, ctl);
    // The second clip turns this object too, so only the mask can keep it still. It must exist
    // under the animator before the first frame for the curve to have something to move.
    engine.activeScene().CreateObject("Other", &a->transform());
    engine.Frame(kDt);
    // Weight 0.5 between 0 and 80 degrees.
    EXPECT_NEAR(glm::degrees(glm::angle(a->transform().Find("Bone")->localRotation())), 40, 0.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(a->transform().Find("Other")->localRotation())), 0, 0.5f)
        << "outside the mask";
    // Overrides the weight from the controller, and the next frame must show the upper layer alone
    // on the masked bone.
    a->SetLayerWeight(1, 1);
    engine.Frame(kDt);
    EXPECT_NEAR(glm::degrees(glm::angle(a->transform().Find("Bone")->localRotation())), 80, 0.5f);
}
