/*
 * Checks routines, the coroutines a component starts, by running them on a small engine and
 * reading what they wrote. Each Sequencer coroutine appends strings to steps around its waits, so
 * a missing or present string tells which wait has ended. The fixture owns the engine, advances it
 * in fixed frames and counts those strings. Time passes only through these frames, so waits end
 * after a predictable number of them. Starting, stopping, deactivating and failing are each judged
 * by how often a string appears or by how many routines the engine still holds.
 */
#include <gtest/gtest.h>

#include "probe.h"

using namespace nb;

namespace {

class Sequencer : public Component {
    NB_COMPONENT(Sequencer)
    std::vector<std::string> steps;
    bool flag = false;

    Routine Scaled(float s) {
        steps.push_back("begin");
        co_await Wait(s);
        steps.push_back("scaled");
    }
    Routine Realtime(float s) {
        co_await WaitRealtime(s);
        steps.push_back("realtime");
    }
    Routine Frames() {
        co_await NextFrame();
        steps.push_back("frame1");
        co_await NextFrame();
        steps.push_back("frame2");
    }
    Routine Until() {
        // The condition reads flag through the captured this, so the component has to outlive the
        // wait.
        co_await WaitUntil([this] { return flag; });
        steps.push_back("until");
    }
    Routine Child() {
        co_await Wait(0.1f);
        steps.push_back("child");
    }
    Routine Parent() {
        // Awaiting another Routine suspends this one until the child has run to its end, so
        // "child" is written before "parent".
        co_await Child();
        steps.push_back("parent");
    }
    // The coroutine keeps its own Ref for its whole life. It touches the object only after two
    // frames, which leaves the test time to destroy the target first.
    Routine Throws(Ref<GameObject> gone) {
        co_await NextFrame();
        co_await NextFrame();
        steps.push_back(gone->name());
    }
    Routine StopsItself() {
        steps.push_back("before");
        // Called while this very routine is running, before StartRoutine has returned. The body
        // still goes on to its next co_await, and the stop shows in that it is never resumed from
        // there.
        StopAllRoutines();
        co_await NextFrame();
        steps.push_back("after");
    }
};

struct RoutineFixture : ::testing::Test {
    Engine engine;
    // Declared after engine because members are built in order and this one needs the active
    // scene. The engine owns the component; this is a plain pointer.
    Sequencer* seq = engine.activeScene().CreateObject("Seq")->AddComponent<Sequencer>();
    // At the default step, ten frames make 0.2 s, enough for the 0.1 s waits below, which need
    // about five.
    void Run(int frames, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }
    // Reads through seq, so it may be used only while the component is alive.
    int Count(const std::string& s) const {
        return static_cast<int>(std::count(seq->steps.begin(), seq->steps.end(), s));
    }
};

}  // namespace

TEST_F(RoutineFixture, runs_at_once_to_first_wait) {
    seq->StartRoutine(seq->Scaled(1));
    // No frame has run yet, so "begin" must have been written during the start itself.
    EXPECT_EQ(seq->steps, std::vector<std::string>{"begin"});
}

struct ScaleCase {
    float timeScale;
    // The count is 0.3 / (0.02 * timeScale): 15 frames at scale 1 and 150 at scale 0.1.
    int framesOf20ms;  // frames after which a 0.3 s scaled wait ends (0 = never within 400)
};

class RoutineTimeScale : public RoutineFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RoutineTimeScale, scaled_waits_follow_the_time_scale_and_realtime_waits_do_not) {
    const ScaleCase c = GetParam();
    engine.clock().timeScale = c.timeScale;
    seq->StartRoutine(seq->Scaled(0.3f));
    seq->StartRoutine(seq->Realtime(0.3f));
    // Frames are numbered from 1, so 0 is free to mean "not seen yet".
    int scaledAt = 0, realAt = 0;
    for (int f = 1; f <= 400; ++f) {
        engine.Frame(0.02f);
        if (!scaledAt && Count("scaled")) scaledAt = f;
        if (!realAt && Count("realtime")) realAt = f;
    }
    // 0.3 / 0.02 gives 15 frames at each scale. Realtime here means the unscaled frame step, not
    // the wall clock; the slack of one frame covers rounding in the summed floats.
    EXPECT_NEAR(realAt, 15, 1);
    if (c.framesOf20ms == 0)
        EXPECT_EQ(scaledAt, 0) << "scaled waits never end at time scale 0";
    else
        EXPECT_NEAR(scaledAt, c.framesOf20ms, 1);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineTimeScale,
                         ::testing::Values(ScaleCase{1.0f, 15}, ScaleCase{0.1f, 150}, ScaleCase{0.0f, 0}));

TEST_F(RoutineFixture, zero_wait_still_suspends_until_next_frame) {
    seq->StartRoutine(seq->Scaled(0));
    EXPECT_EQ(Count("scaled"), 0);
    Run(1);
    EXPECT_EQ(Count("scaled"), 1);
}

TEST_F(RoutineFixture, next_frame_until_and_child_routines) {
    seq->StartRoutine(seq->Frames());
    seq->StartRoutine(seq->Until());
    seq->StartRoutine(seq->Parent());
    Run(1);
    EXPECT_EQ(Count("frame1"), 1);
    EXPECT_EQ(Count("frame2"), 0);
    Run(1);
    EXPECT_EQ(Count("frame2"), 1);
    EXPECT_EQ(Count("until"), 0);
    // Set between frames, so the waiting routine can notice it only in the next one.
    seq->flag = true;
    Run(1);
    EXPECT_EQ(Count("until"), 1);
    // Three frames make 0.06 s, short of the child's 0.1 s; five more bring it to 0.16 s.
    Run(5);
    EXPECT_EQ(Count("child"), 1);
    EXPECT_EQ(Count("parent"), 1);
    auto child = std::find(seq->steps.begin(), seq->steps.end(), "child");
    auto parent = std::find(seq->steps.begin(), seq->steps.end(), "parent");
    EXPECT_LT(child, parent);
}

TEST_F(RoutineFixture, two_starts_run_two_copies_and_stop_routine_stops_one) {
    const RoutineId a = seq->StartRoutine(seq->Scaled(0.1f));
    seq->StartRoutine(seq->Scaled(0.1f));
    seq->StopRoutine(a);
    Run(10);
    // Both copies wrote "begin" before the stop, so two are counted, but only the one not stopped
    // gets past its wait.
    EXPECT_EQ(Count("begin"), 2);
    EXPECT_EQ(Count("scaled"), 1);
}

TEST_F(RoutineFixture, named_routines_stop_by_name) {
    seq->StartRoutine("S", seq->Scaled(0.1f));
    seq->StartRoutine("S", seq->Scaled(0.1f));
    seq->StartRoutine("Other", seq->Scaled(0.1f));
    // A name may be shared: this ends both "S" routines, and the single "scaled" comes from
    // "Other".
    seq->StopRoutine(std::string("S"));
    Run(10);
    EXPECT_EQ(Count("scaled"), 1);
}

TEST_F(RoutineFixture, stop_from_inside_and_stop_on_deactivate_or_destroy) {
    seq->StartRoutine(seq->StopsItself());
    Run(2);
    EXPECT_EQ(Count("before"), 1);
    EXPECT_EQ(Count("after"), 0);

    seq->StartRoutine(seq->Scaled(0.1f));
    // Off and on again with no frame between. The routine still never finishes, so deactivation
    // drops it for good instead of pausing it.
    seq->gameObject().SetActive(false);
    seq->gameObject().SetActive(true);
    Run(10);
    EXPECT_EQ(Count("scaled"), 0) << "deactivation stops routines";

    seq->StartRoutine(seq->Scaled(0.1f));
    seq->SetEnabled(false);
    Run(10);
    EXPECT_EQ(Count("scaled"), 1) << "disabling the component does not";
    seq->SetEnabled(true);

    seq->StartRoutine(seq->Scaled(0.1f));
    engine.Destroy(&seq->gameObject());
    Run(10);
    // Asks the engine and not seq, since the component was destroyed along with its object.
    EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineFixture, a_failing_routine_ends_with_one_log_line) {
    LogCapture log;
    GameObject* target = engine.activeScene().CreateObject("Target");
    seq->StartRoutine(seq->Throws(target));
    // Started beside the failing routine to show that its failure leaves other routines running:
    // this one still reaches "frame2".
    seq->StartRoutine(seq->Frames());
    // Destroyed before any frame runs, so the Ref is already dead when Throws uses it in the
    // second frame.
    engine.Destroy(target);
    Run(3);
    EXPECT_EQ(log.Count("abandoned"), 1);
    EXPECT_EQ(Count("frame2"), 1);
    EXPECT_EQ(engine.routines().Count(), 0u);
}
