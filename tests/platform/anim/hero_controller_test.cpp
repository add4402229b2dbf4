// The generated hero controller, driven the way the hero's code drives it.
#include "anim_fixture.h"
#include "platform/anim/rig.h"

using namespace nb;
using namespace animtest;

namespace {

// Frame length used for stepping and for counting time, so RunUntil's limits are in the same
// seconds the animator sees.
constexpr float kDt = 1 / 60.0f;

/// Clears the attack bools in Update like the hero's combo rules (before the animator runs).
class ComboRules : public Component {
    NB_COMPONENT(ComboRules)
  public:
    // Whether the attack button is still down; the tests set it in place of real input.
    bool held = false;
    void Update() override {
        auto* a = GetComponent<Animator>();
        // During a blend the current state is still the one being left, so clearing by its name or
        // tag could wipe a request meant for the next state.
        if (a->IsInTransition(0)) return;
        const AnimatorStateInfo st = a->GetCurrentAnimatorStateInfo(0);
        // Released, the bool is dropped after 70 percent of the first punch and no second follows.
        // Held, it survives until Punch2, which clears it at once, so the chain stops at two
        // blows.
        if ((st.IsName("PunchCombo.Punch1") && st.normalizedTime > 0.7f && !held) ||
            st.IsName("PunchCombo.Punch2"))
            a->SetBool("Attack1", false);
        // The same rule for the sword with an earlier limit of 40 percent. slash2.5 clears the
        // bool even while the button is held, which ends the left chain.
        if (((st.IsName("SwordCombo_L.slash1") || st.IsName("SwordCombo_L.slash2")) &&
             st.normalizedTime > 0.4f && !held) ||
            st.IsName("SwordCombo_L.slash2.5"))
            a->SetBool("Attack1", false);
        if (st.IsTag("Jump")) a->SetBool("Jump", false);
        if (st.IsTag("StandUp")) {
            a->SetInteger("RandomM", 3);
            // Cleared once the stand-up state has been reached, so that the request is not taken a
            // second time.
            a->SetBool("StandUp", false);
        }
    }
};

// A hero on the real rig and controller, stepped frame by frame, with ComboRules standing in for
// the game code that resets the bools.
struct Hero {
    Engine engine;
    GameObject* go = nullptr;
    Animator* a = nullptr;
    ComboRules* rules = nullptr;
    Hero() {
        go = engine.activeScene().CreateObject("Hero");
        go->SetActive(false);
        go->AddComponent<Rig>()->rig = engine.assets().Load<RigDesc>("rigs/hero.json");
        a = go->AddComponent<Animator>();
        a->controller = engine.assets().Load<AnimatorController>("controllers/hero_base.json");
        a->applyRootMotion = true;
        rules = go->AddComponent<ComboRules>();
        go->SetActive(true);
        // Set before the first frame, so that the hero does not start out as airborne; that frame
        // then brings the animator into its default state.
        a->SetBool("Grounded", true);
        engine.Frame(kDt);
    }
    AnimatorStateInfo St() const { return a->GetCurrentAnimatorStateInfo(0); }
    /// Runs frames until the current state (not in transition) is `name`, at most `seconds`.
    bool RunUntil(const std::string& name, float seconds) {
        // Steps before it looks, so even a state that is already current costs one frame. A blend
        // into the state does not count as arrival. False means the time ran out, and the hero
        // stays wherever it got to.
        for (float t = 0; t < seconds; t += kDt) {
            engine.Frame(kDt);
            if (!a->IsInTransition(0) && St().IsName(name)) return true;
        }
        return false;
    }
};

}  // namespace

TEST(HeroController, stick_drives_the_move_tree_and_root_motion_carries_the_hero) {
    Hero h;
    EXPECT_TRUE(h.St().IsName("MoveTree"));
    EXPECT_TRUE(h.St().IsTag("MoveTree"));
    h.a->SetFloat("AxisY", 1);
    RunFor(h.engine, 1.0f, kDt);
    EXPECT_NEAR(h.go->transform().position().z, 3.5f, 0.1f)
        << "full stick forward runs at 3.5 m/s (4 with the code's 1.15)";
    h.a->SetBool("Walking", true);
    ASSERT_TRUE(h.RunUntil("WalkTree.TreeW", 1));
    EXPECT_TRUE(h.St().IsTag("WalkTree"));
    // Taken after the walk has been reached, so the distance run before and during the blend does
    // not count.
    const float z = h.go->transform().position().z;
    RunFor(h.engine, 1.0f, kDt);
    EXPECT_NEAR(h.go->transform().position().z - z, 1.4f, 0.05f);
    h.a->SetFloat("AxisY", 0);
    h.a->SetBool("Walking", false);
    ASSERT_TRUE(h.RunUntil("MoveTree", 1));
}

TEST(HeroController, a_released_punch_ends_after_one_blow_and_a_held_one_chains) {
    for (bool held : {false, true}) {
        Hero h;
        h.rules->held = held;
        // The bool is set once and not renewed; whether it lasts long enough for a second punch
        // depends on ComboRules alone.
        h.a->SetBool("Attack1", true);
        ASSERT_TRUE(h.RunUntil("PunchCombo.Punch1", 0.2f));
        EXPECT_TRUE(h.St().IsTag("Attack1"));
        bool sawPunch2 = false;
        // 90 frames are 1.5 s, enough for the chain to play out and return to the move tree.
        for (int i = 0; i < 90; ++i) {
            h.engine.Frame(kDt);
            // The next state is looked at as well, so that a second punch is noticed as soon as
            // the blend into it begins.
            sawPunch2 = sawPunch2 || h.St().IsName("PunchCombo.Punch2") ||
                        h.a->GetNextAnimatorStateInfo(0).IsName("Punch2");
        }
        EXPECT_EQ(sawPunch2, held) << (held ? "held" : "released");
        EXPECT_TRUE(h.St().IsName("MoveTree"));
    }
}

TEST(HeroController, sword_draw_stance_and_the_left_combo_to_slash_2_5) {
    Hero h;
    h.a->SetBool("Sword", true);
    ASSERT_TRUE(h.RunUntil("SwordMove", 1));
    EXPECT_TRUE(h.St().IsTag("MoveTree"));
    // Held stays true to the end of this test, so the return to SwordMove can only come from
    // slash2.5 clearing the bool.
    h.rules->held = true;
    h.a->SetBool("Attack1", true);
    ASSERT_TRUE(h.RunUntil("SwordCombo_L.slash1", 0.5f));
    ASSERT_TRUE(h.RunUntil("slash2", 1));
    ASSERT_TRUE(h.RunUntil("SwordCombo_L.slash2.5", 1));
    // The state's own name contains a dot; a comparison that cut it there would take slash2.5 for
    // slash2.
    EXPECT_FALSE(h.St().IsName("SwordCombo_L.slash2"));
    EXPECT_TRUE(h.St().IsTag("Attack1"));
    ASSERT_TRUE(h.RunUntil("SwordMove", 1)) << "slash2.5 clears the attack and ends the chain";
    h.a->SetBool("Sword", false);
    ASSERT_TRUE(h.RunUntil("MoveTree", 1));
}

TEST(HeroController, airborne_for_a_second_falls_and_landing_comes_back) {
    Hero h;
    h.a->SetBool("Jump", true);
    ASSERT_TRUE(h.RunUntil("Jump", 0.3f));
    EXPECT_TRUE(h.St().IsTag("Jump"));
    // ComboRules acts in Update, before the animator, so it sees the Jump tag only on the frame
    // after the state was entered.
    h.engine.Frame(kDt);
    EXPECT_FALSE(h.a->GetBool("Jump")) << "a Jump-tagged state clears the bool";
    h.a->SetBool("Grounded", false);
    ASSERT_TRUE(h.RunUntil("InAir", 0.5f));
    ASSERT_TRUE(h.RunUntil("Fall", 1.5f));
    EXPECT_TRUE(h.St().IsTag("Fall"));
    RunFor(h.engine, 1.0f, kDt);
    // The Fall clip lasts 2.5 s, so one second is 0.4 of it, and the time already played while
    // blending in takes it just above.
    EXPECT_GT(h.St().normalizedTime, 0.4f) << "a long fall reaches the ragdoll point";
    h.a->SetBool("Grounded", true);
    ASSERT_TRUE(h.RunUntil("Land", 0.5f));
    ASSERT_TRUE(h.RunUntil("MoveTree", 1.0f));
}

TEST(HeroController, a_jump_keeps_the_pace_of_its_take_off_whatever_the_stick_does_in_the_air) {
    struct Case {
        const char* name;
        const char* gait;  // bool of the gait tree, or "" for the move tree
        const char* tree;
        float axisY;
        const char* air;
        float pace;  // metres per second forward in the air
    };
    const Case cases[] = {
        {"standing", "", "MoveTree", 0, "InAir", 0},
        {"jog at half stick", "", "MoveTree", 0.5f, "WalkInAir", 1.4f},
        {"run", "", "MoveTree", 1, "RunInAir", 3.5f},
        {"walk", "Walking", "WalkTree.TreeW", 1, "WalkInAir", 1.4f},
        {"sprint", "Sprinting", "SprintTree.TreeS", 1, "SprintInAir", 5.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hero h;
        h.a->SetFloat("AxisY", c.axisY);
        if (*c.gait) h.a->SetBool(c.gait, true);
        ASSERT_TRUE(h.RunUntil(c.tree, 1));
        // Lets the gait settle, so that the take-off is chosen from a steady pace and not from a
        // blend.
        RunFor(h.engine, 0.3f, kDt);
        h.a->SetBool("Jump", true);
        // One frame with the jump requested while still on the ground, so the take-off begins
        // before Grounded is withdrawn.
        h.engine.Frame(kDt);
        h.a->SetBool("Grounded", false);
        ASSERT_TRUE(h.RunUntil(c.air, 0.5f));
        // Let go of the stick, or push it after a standing take-off.
        h.a->SetFloat("AxisY", c.axisY > 0 ? 0.0f : 1.0f);
        const float z = h.go->transform().position().z;
        RunFor(h.engine, 0.3f, kDt);
        // If the state had changed, the distance below would describe another clip.
        EXPECT_TRUE(h.St().IsName(c.air));
        // Distance over 0.3 s: a running jump should cover 3.5 * 0.3 = 1.05 m in that time.
        EXPECT_NEAR((h.go->transform().position().z - z) / 0.3f, c.pace, 0.05f);
    }
}

TEST(HeroController, the_ground_coming_back_during_a_blend_into_the_air_lands_at_once) {
    // Into the long fall from a standing and from a running jump, and off an edge.
    struct Case {
        const char* name;
        float axisY;
        bool jump;
        const char* blendTo;
        const char* landsIn;
    };
    const Case cases[] = {{"long fall, standing jump", 0, true, "Fall", "Land"},
                          {"long fall, running jump", 1, true, "Fall", "Land"},
                          {"off an edge and straight back", 1, false, "RunInAir", "MoveTree"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hero h;
        h.a->SetFloat("AxisY", c.axisY);
        RunFor(h.engine, 0.3f, kDt);
        // Set only for the jumps, which must land in Land; the step off an edge leaves it unset
        // and goes straight back to the move tree.
        h.a->SetBool("CanLand", c.jump);
        if (c.jump) {
            h.a->SetBool("Jump", true);
            h.engine.Frame(kDt);
        }
        h.a->SetBool("Grounded", false);
        bool blending = false;
        // Watches the next state, because the test has to catch the blend while it is running;
        // RunUntil would return only after it had ended.
        for (float t = 0; t < 2.0f && !blending; t += kDt) {
            h.engine.Frame(kDt);
            blending = h.a->IsInTransition(0) && h.a->GetNextAnimatorStateInfo(0).IsName(c.blendTo);
        }
        ASSERT_TRUE(blending);
        h.engine.Frame(kDt);
        ASSERT_TRUE(h.a->IsInTransition(0)) << "the blend is still running";
        h.a->SetBool("Grounded", true);
        // A single frame must be enough to turn the blend towards landing; finishing it first
        // would leave the next state unchanged here.
        h.engine.Frame(kDt);
        EXPECT_TRUE(h.a->GetNextAnimatorStateInfo(0).IsName(c.landsIn))
            << h.a->GetNextAnimatorStateInfo(0).fullName();
    }
}

TEST(HeroController, hits_deaths_revival_and_ragdoll_stand_up) {
    Hero h;
    h.a->SetTrigger("gotHit");
    ASSERT_TRUE(h.RunUntil("GotHit", 0.3f));
    ASSERT_TRUE(h.RunUntil("MoveTree", 1.0f));
    h.a->SetTrigger("gotHit");
    // A hit and a death are requested together, and the death has to win.
    h.a->SetBool("isDied02", true);
    ASSERT_TRUE(h.RunUntil("Death02", 0.3f));
    RunFor(h.engine, 3.0f, kDt);
    EXPECT_TRUE(h.St().IsName("Death02")) << "the dead stay down";
    h.a->SetBool("isRealive", true);
    ASSERT_TRUE(h.RunUntil("Realive", 0.6f));
    // isDied02 is left set on purpose: only the revival flag is taken back, which makes the death
    // flag stale for the check that follows.
    h.a->SetBool("isRealive", false);
    ASSERT_TRUE(h.RunUntil("MoveTree", 3.0f));
    RunFor(h.engine, 1.0f, kDt);
    EXPECT_TRUE(h.St().IsName("MoveTree")) << "a stale death flag does not bring the death back";

    // Ragdoll: the animator goes off, comes back on with StandUp and the variant.
    h.a->SetEnabled(false);
    // Half a second passes with the animator off, as it does while a ragdoll has the body.
    RunFor(h.engine, 0.5f, kDt);
    h.a->SetEnabled(true);
    h.a->SetBool("StandUp", true);
    // Picks the variant, here StandUp1. ComboRules changes this number only once a StandUp state
    // is current and no blend is running, so the choice has been made by then.
    h.a->SetInteger("RandomM", 1);
    h.engine.Frame(kDt);
    EXPECT_TRUE(h.a->IsInTransition(0))
        << "still blending on the frame after: the stale fall record is ignored";
    ASSERT_TRUE(h.RunUntil("StandUp1", 0.3f));
    EXPECT_TRUE(h.St().IsTag("StandUp"));
}
