// Flight, which no control of this game requests: with a fly controller assigned and the
// request raised through a scripted control track, the hero flies where the camera looks,
// takes off again after touching ground, and a second request lands him for good.
#include <memory>

#include "platform/anim/animator_controller.h"
#include "player/hero_controls.h"
#include "yard_run.h"

namespace climbtest {
namespace {

using B = HeroCtrl::BaseState;
using Span = ScriptedControls::Span;

class Flight : public YardRun {};

TEST_F(Flight, a_requested_flight_follows_the_camera_and_a_second_request_lands_him) {
    hero->animCtrl.fly = engine->assets().Load<nb::AnimatorController>("controllers/hero_fly.json");
    ASSERT_TRUE(hero->animCtrl.fly);
    Place({0, 0, 10});
    hero->SetControlSource(std::make_unique<ScriptedControls>(std::vector<Span>{
        {0.0f, 0.05f, {0, 0}, {0, 0}, {"Fly"}},
        {0.3f, 1.0f, {0, 1}, {0, 0}, {}},
        {1.0f, 1.05f, {0, 1}, {0, 0}, {"Fly"}},
    }));
    Run(0.1f);
    EXPECT_EQ(hero->baseState, B::Fly);
    EXPECT_FALSE(hero->rb->useGravity());
    EXPECT_EQ(hero->a->runtimeAnimatorController().get(), hero->animCtrl.fly.get());
    EXPECT_GT(hero->rb->velocity().y, 3.0f) << "he takes off";

    Run(0.5f);
    ASSERT_EQ(hero->baseState, B::Fly);
    ASSERT_FALSE(hero->Grounded());
    EXPECT_NEAR(glm::length(hero->rb->velocity()), hero->flySpeed, 0.2f);
    EXPECT_LT(nb::Angle(hero->rb->velocity(), hero->cam->forward()), 3.0f);
    EXPECT_FLOAT_EQ(hero->rb->drag(), hero->flyDrag);

    Run(0.6f);
    EXPECT_EQ(hero->baseState, B::Base);
    EXPECT_TRUE(hero->rb->useGravity());
    EXPECT_FLOAT_EQ(hero->rb->drag(), hero->baseDrag);
    EXPECT_EQ(hero->a->runtimeAnimatorController().get(), hero->animCtrl.baseC.get());
    Run(3.0f);
    EXPECT_TRUE(hero->Grounded()) << "back on the ground";
}

}  // namespace
}  // namespace climbtest
