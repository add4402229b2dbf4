// The ragdoll: a long fall from the yard's 30 m drop tower hands the hero to his jointed limb
// bodies; at rest he gets up with the stand-up that matches how his hip lies.
#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/joint.h"
#include "yard_run.h"

namespace climbtest {
namespace {

using B = HeroCtrl::BaseState;

/// What the run saw of the ragdoll.
struct Fall {
    bool ragdolled = false;
    bool limbsSolid = false;
    bool recovered = false;
    bool groundedAtRecovery = false;
    float restBeforeRecovery = 0;
    /// Angle between the hip's forward (belly) axis and up when he got up.
    float bellyToUp = 0;
    int variant = -1;
    bool playedMatchingStandUp = false;
    /// Farthest any limb body lay from the hip when he got up: the joints hold him together.
    float spread = 0;
};

class Ragdoll : public YardRun {
  public:
    /// Lets the run go on for `seconds`, watching the ragdoll start and end.
    Fall Watch(float seconds) {
        Fall f;
        float rest = 0;
        Run(seconds, [&] {
            if (hero->baseState == B::PhysX) {
                f.ragdolled = true;
                if (auto* shape = hero->rootBone->gameObject().GetComponent<nb::Collider>())
                    f.limbsSolid = f.limbsSolid || !shape->isTrigger();
                rest = hero->ragdollRestTime;
            } else if (f.ragdolled && !f.recovered) {
                f.recovered = true;
                f.groundedAtRecovery = hero->Grounded();
                f.restBeforeRecovery = rest;
                f.bellyToUp = nb::Angle(hero->rootBone->forward(), nb::Vec::up);
                f.variant = hero->a->GetInteger("RandomM");
                for (nb::Rigidbody* limb : hero->GetComponentsInChildren<nb::Rigidbody>(true))
                    if (limb != hero->rb.Get())
                        f.spread =
                            std::max(f.spread, glm::distance(limb->position(), hero->rootBone->position()));
            }
            if (f.recovered) {
                const nb::AnimatorStateInfo st = hero->a->GetCurrentAnimatorStateInfo(0);
                if (st.IsName(f.variant == 0 ? "StandUp0" : "StandUp1")) f.playedMatchingStandUp = true;
            }
            return f.recovered && f.playedMatchingStandUp &&
                   hero->a->GetCurrentAnimatorStateInfo(0).IsTag("MoveTree");
        });
        return f;
    }
    /// Walks him off the north edge of the drop tower's top.
    void StepOffTheTower() {
        Place({7, 30.02f, 35.4f});
        Key(KeyCode::W, true);
        Run(0.6f);
        Key(KeyCode::W, false);
    }
};

TEST_F(Ragdoll, a_fall_from_the_drop_tower_comes_to_rest_and_stands_up_matching_the_hip) {
    StepOffTheTower();
    const Fall f = Watch(14.0f);
    ASSERT_TRUE(f.ragdolled);
    EXPECT_TRUE(f.limbsSolid);
    ASSERT_TRUE(f.recovered);
    EXPECT_GT(f.spread, 0.3f);
    EXPECT_LT(f.spread, 1.1f) << "limbs stay joined to the body";
    EXPECT_TRUE(f.groundedAtRecovery);
    // Lying on the back (belly within 100 deg of up) takes stand-up 0, face down stand-up 1.
    EXPECT_EQ(f.variant, f.bellyToUp <= 100 ? 0 : 1) << "belly to up " << f.bellyToUp;
    EXPECT_TRUE(f.playedMatchingStandUp);
    EXPECT_EQ(hero->baseState, B::Base);
    EXPECT_FALSE(hero->rb->isKinematic());
    EXPECT_TRUE(hero->a->IsEnabled());
    EXPECT_TRUE(hero->rootBone->gameObject().GetComponent<nb::Collider>()->isTrigger())
        << "limbs back at rest";
    EXPECT_LT(Position().y, 0.3f);
    EXPECT_GT(Position().z, 36.0f) << "he fell north of the tower";
}

TEST_F(Ragdoll, resting_where_the_ground_check_finds_nothing_he_still_gets_up_after_a_second) {
    // A crate on a layer the ground ray does not see: he stands on it "airborne", falls into
    // the ragdoll and rests on it, off the ground as far as the ground check knows.
    nb::GameObject* crate = engine->activeScene().CreateObject("UnseenCrate");
    crate->SetLayer(12);
    crate->transform().SetPosition({0, 0.75f, 20});
    crate->transform().SetLocalScale({4, 1.5f, 4});
    crate->AddComponent<nb::BoxCollider>();
    Place({0, 1.52f, 20});
    const Fall f = Watch(12.0f);
    ASSERT_TRUE(f.ragdolled);
    ASSERT_TRUE(f.recovered);
    EXPECT_FALSE(f.groundedAtRecovery);
    EXPECT_NEAR(f.restBeforeRecovery, hero->ragdollRestDelay, 0.1f);
    EXPECT_EQ(f.variant, f.bellyToUp <= 100 ? 0 : 1);
    EXPECT_GT(Position().y, 1.2f) << "he got up on the crate";
}

TEST_F(Ragdoll, a_rig_without_joints_keeps_the_fall_animated_with_one_log_line) {
    for (nb::Joint* j : hero->GetComponentsInChildren<nb::Joint>(true)) engine->Destroy(j);
    nb::LogCapture log;
    StepOffTheTower();
    bool ragdolled = false;
    Run(5.0f, [&] {
        ragdolled = ragdolled || hero->baseState == B::PhysX;
        return false;
    });
    int lines = 0;
    for (const auto& l : log.Lines())
        if (l.text.find("ragdoll") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(ragdolled);
    EXPECT_EQ(hero->baseState, B::Base);
    EXPECT_TRUE(hero->Grounded());
    EXPECT_TRUE(hero->a->IsEnabled());
}

}  // namespace
}  // namespace climbtest
