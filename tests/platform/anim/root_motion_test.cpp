// Root motion: per-frame deltas, applied to the transform or handed to OnAnimatorMove.
#include "anim_fixture.h"

using namespace nb;
using namespace animtest;

namespace {

// One state and no parameters, so nothing but the clip decides the motion. Each test stores its
// own clip named "walk", with the distance and turn it needs, before making the animator.
const char* kWalk = R"({"layers": [{"states": [{"name": "Walk", "motion": "test/walk"}]}]})";

/// Takes root motion itself, like the hero controller, and adds up what it got.
class MoveTaker : public Component {
    NB_COMPONENT(MoveTaker)
  public:
    // The sum of the deltas as handed over, which can be compared with the distance the clip
    // should have covered.
    Vec3 total{0, 0, 0};
    // Summed in degrees, positive about the up axis.
    float yaw = 0;
    int calls = 0;
    void OnAnimatorMove() override {
        auto* a = GetComponent<Animator>();
        total += a->deltaPosition();
        // glm::angle gives the size of a turn and the axis holds its direction, so an axis
        // pointing down means a negative yaw. For a frame without any turn the angle is 0 and the
        // sign does not matter.
        yaw += glm::degrees(glm::angle(a->deltaRotation())) *
               (glm::axis(a->deltaRotation()).y < 0 ? -1.0f : 1.0f);
        ++calls;
    }
};

}  // namespace

TEST(RootMotion, walk_moves_the_object_the_clips_distance_per_cycle) {
    struct Case {
        float yaw0;   // starting facing
        float frame;  // frame length
        Vec3 expected;
    };
    // 1.4 m per 1.1 s cycle, played for 3 cycles.
    for (const Case& c : {Case{0, 1 / 60.0f, {0, 0, 4.2f}}, Case{90, 1 / 60.0f, {4.2f, 0, 0}},
                          Case{0, 0.33f, {0, 0, 4.2f}}}) {
        // A new engine per case, so each walk starts from the origin.
        Engine engine;
        PutClip(engine, MakeClip("walk", 1.1f, true, {}, 1.4f));
        Animator* a = MakeAnimated(engine, PutController(engine, "c", kWalk));
        a->applyRootMotion = true;
        a->transform().SetRotation(Euler(0, c.yaw0, 0));
        RunFor(engine, 3.3f, c.frame);
        const Vec3 p = a->transform().position();
        EXPECT_NEAR(p.x, c.expected.x, 2e-3f) << "facing " << c.yaw0 << " frame " << c.frame;
        EXPECT_NEAR(p.y, c.expected.y, 2e-3f);
        EXPECT_NEAR(p.z, c.expected.z, 2e-3f);
    }
}

TEST(RootMotion, turning_clip_turns_and_curves_the_path) {
    Engine engine;
    // The last two arguments are metres and degrees per cycle. Four cycles turn 4 x 90 = 360
    // degrees; if the steps did not follow the turning object, it would end 4 m away.
    PutClip(engine, MakeClip("walk", 1.0f, true, {}, 1.0f, 90.0f));
    Animator* a = MakeAnimated(engine, PutController(engine, "c", kWalk));
    a->applyRootMotion = true;
    RunFor(engine, 4.0f, 1 / 60.0f);
    // Four quarter turns: back to the start facing, and (nearly) back to the start place.
    EXPECT_LT(Angle(a->transform().rotation(), kIdentity), 0.5f);
    EXPECT_LT(glm::length(a->transform().position()), 0.05f);
}

TEST(RootMotion, a_component_with_on_animator_move_takes_it_over) {
    Engine engine;
    PutClip(engine, MakeClip("walk", 1.0f, true, {}, 2.0f, 30.0f));
    Animator* a = MakeAnimated(engine, PutController(engine, "c", kWalk));
    a->applyRootMotion = true;
    auto* taker = a->gameObject().AddComponent<MoveTaker>();
    RunFor(engine, 0.5f, 0.05f);
    // 0.5 s in frames of 0.05 s, with one call for each frame.
    EXPECT_EQ(taker->calls, 10);
    EXPECT_EQ(a->transform().position(), Vec::zero)
        << "the engine does not move an object whose component takes root motion";
    EXPECT_NEAR(taker->yaw, 15.0f, 0.01f);
    // 2 m per second for half a second. The path bends by 15 degrees, so the straight sum is
    // slightly under the 1 m walked, about 0.997, which the tolerance allows.
    EXPECT_NEAR(glm::length(taker->total), 1.0f, 0.01f);
    EXPECT_NEAR(glm::length(a->velocity()), 2.0f, 0.05f);
    // Disabling the component is enough to hand the motion back; it need not be removed.
    taker->SetEnabled(false);
    RunFor(engine, 0.5f, 0.05f);
    EXPECT_GT(glm::length(a->transform().position()), 0.9f)
        << "with no taker, applyRootMotion moves the transform";
}

TEST(RootMotion, without_apply_root_motion_the_object_stays_but_deltas_are_reported) {
    Engine engine;
    PutClip(engine, MakeClip("walk", 1.0f, true, {}, 2.0f));
    Animator* a = MakeAnimated(engine, PutController(engine, "c", kWalk));
    RunFor(engine, 0.5f, 0.1f);
    EXPECT_EQ(a->transform().position(), Vec::zero);
    // The delta covers only the last frame: 2 m per second x 0.1 s.
    EXPECT_NEAR(a->deltaPosition().z, 0.2f, 1e-4f);
}

TEST(RootMotion, cross_fade_blends_root_motion_by_weight) {
    Engine engine;
    PutClip(engine, MakeClip("walk", 1.0f, true, {}, 1.0f));
    PutClip(engine, MakeClip("run", 1.0f, true, {}, 4.0f));
    Animator* a = MakeAnimated(engine, PutController(engine, "c", R"({"layers": [{"states": [
        {"name": "Walk", "motion": "test/walk"}, {"name": "Run", "motion": "test/run"}]}]})"));
    a->applyRootMotion = true;
    RunFor(engine, 1.0f, 0.1f);
    EXPECT_NEAR(a->transform().position().z, 1.0f, 1e-3f);
    // Asks for a fade of exactly the length of the next run, so that run holds the whole blend and
    // the one after it is pure Run.
    a->CrossFadeInFixedTime("Run", 1.0f);
    RunFor(engine, 1.0f, 0.1f);
    // Linear blend from 1 to 4 m/s over the second: 2.5 m on average.
    EXPECT_NEAR(a->transform().position().z, 1.0f + 2.5f, 0.05f);
    RunFor(engine, 1.0f, 0.1f);
    EXPECT_NEAR(a->transform().position().z, 3.5f + 4.0f, 0.05f);
}
