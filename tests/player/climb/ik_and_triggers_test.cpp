// The two IK passes (feet on a steep bank, the armed hero's look) and the trigger rules by
// the volume's name, with the yard's pickups.
#include <cmath>
#include <functional>
#include <string>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "player/level_triggers.h"
#include "yard_run.h"

/// A ring that only counts how often the hero reached it (and, with endsLevel, completes the
/// level as a last ring does).
class CountingRing : public nb::Component, public RingTrigger {
    NB_COMPONENT(CountingRing)
    int calls = 0;
    // Set before the hero walks in. The default leaves the level state alone, so one class serves
    // both the ring that ends the level and the ring that lets play go on.
    bool endsLevel = false;
    HeroCtrl* hero = nullptr;
    // Counts rather than latches, so a check for exactly 1 fails both when the ring was never
    // reached and when it was reached again on a later step.
    void checkNextState(HeroCtrl& h, SoundManager&) override {
        ++calls;
        hero = &h;
        // This state is static and outlives the ring and the scene, so a case that sets endsLevel
        // has to put GamePlay back itself.
        if (endsLevel) GameConstants::currentGameState = GameConstants::GameState::LevelCompleted;
    }
    static void Describe(nb::TypeBuilder<CountingRing>&) {}
};

/// A gate that only counts how often the hero reached it.
class CountingDoor : public nb::Component, public DoorTrigger {
    NB_COMPONENT(CountingDoor)
    int calls = 0;
    void OpenDoor(SoundManager&) override { ++calls; }
    static void Describe(nb::TypeBuilder<CountingDoor>&) {}
};

namespace climbtest {
namespace {

using B = HeroCtrl::BaseState;

// The helpers are public because HeadTurn, a free function, calls them through a reference to the
// fixture.
class FeetAndLook : public YardRun {
  public:
    // Dereferences the looked-up bone without a check, so ask only for bones the hero's rig has.
    nb::Transform& Bone(nb::HumanBone b) { return *hero->a->GetBoneTransform(b); }
    /// Ground under a point, straight down.
    nb::RaycastHit Ground(Vec3 from) {
        nb::RaycastHit hit;
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. After a miss the test goes on with a hit that was not filled in. The ray is 3 m
        // long, so from y = 3 it reaches down to y = 0 and no further.
        EXPECT_TRUE(nb::PhysicsWorld::Of(engine->activeScene())
                        .Raycast(from, nb::Vec::down, hit, 3.0f, hero->groundLayers));
        return hit;
    }
};

TEST_F(FeetAndLook, standing_across_the_steep_bank_puts_each_foot_on_its_own_ground) {
    const nb::RaycastHit bank = Ground({24.9f, 3, 20});
    // Starts him 2 cm above the surface, so that he settles onto the bank instead of starting
    // inside it.
    Place(bank.point + Vec3(0, 0.02f, 0));
    Run(2.0f);
    ASSERT_TRUE(hero->Grounded());
    EXPECT_GT(hero->a->GetLayerWeight(1), 0.9f);
    // The probes start one metre above him, so the uphill one still begins over the slope and not
    // under it.
    const Vec3 up = hero->transform().position() + nb::Vec::up;
    // Each foot is probed 1 / 4.5 = 0.22 m to its side of the middle, which puts the two probes
    // 0.44 m apart.
    const Vec3 side = hero->transform().right() / 4.5f;
    const float leftGround = Ground(up - side).point.y, rightGround = Ground(up + side).point.y;
    // Guards the checks below: 0.25 m of height over 0.44 m is a slope of about 29 degrees. On
    // flatter ground both feet could pass while standing at one shared height.
    ASSERT_GT(std::fabs(leftGround - rightGround), 0.25f) << "the bank is steep enough to matter";
    const float leftFoot = Bone(nb::HumanBone::LeftFoot).position().y;
    const float rightFoot = Bone(nb::HumanBone::RightFoot).position().y;
    // The foot bone is expected 0.09 m above the ground hit. The 0.05 m tolerance is far below the
    // 0.25 m between the two grounds, so feet swapped or levelled with each other fail.
    EXPECT_NEAR(leftFoot, leftGround + 0.09f, 0.05f);
    EXPECT_NEAR(rightFoot, rightGround + 0.09f, 0.05f);
}

TEST_F(FeetAndLook, on_flat_ground_the_feet_stay_as_the_clip_has_them) {
    Place({0, 0, 20});
    Run(2.0f);
    // Compares the feet with each other and not with a fixed height, so the clip's own ankle
    // height does not matter.
    EXPECT_NEAR(Bone(nb::HumanBone::LeftFoot).position().y, Bone(nb::HumanBone::RightFoot).position().y,
                0.02f);
}

TEST_F(FeetAndLook, a_step_slid_under_a_still_foot_is_found_within_a_fifth_of_a_second) {
    Place({0, 0, 20});
    Run(2.0f);
    // A step on a ground layer the hero's capsule passes through, so it cannot push him: he
    // stands exactly still while it appears under his left foot.
    nb::PhysicsWorld& world = nb::PhysicsWorld::Of(engine->activeScene());
    world.IgnoreLayerCollision(hero->gameObject().layer(), 9);
    // The same sideways offset of 0.22 m as in the bank test, on the left.
    const Vec3 foot = hero->transform().position() - hero->transform().right() / 4.5f;
    nb::GameObject* step = engine->activeScene().CreateObject("Step");
    step->SetLayer(9);
    // The box is 0.4 m tall and its centre is raised 0.2 m, so it stands on the floor with its top
    // at 0.4 m. It is only 0.12 m wide, which keeps it clear of the right foot.
    step->transform().SetPosition(foot + Vec3(0, 0.2f, 0));
    step->AddComponent<nb::BoxCollider>()->SetSize({0.12f, 0.4f, 0.4f});
    const Vec3 stood = hero->transform().position();
    // A fifth of a second plus 0.05 s to spare; a longer run would no longer test how soon the
    // step is found.
    Run(0.25f);
    EXPECT_LT(glm::distance(hero->transform().position(), stood), 1e-3f) << "he did not move";
    EXPECT_NEAR(Bone(nb::HumanBone::LeftFoot).position().y, 0.4f + 0.09f, 0.05f);
}

// Drops the vertical part of both directions, so a nod or a tilt in the clip does not count as a
// turn.
float HeadTurn(FeetAndLook& t) {
    const Vec3 head = t.Bone(nb::HumanBone::Head).forward(), body = t.hero->transform().forward();
    return nb::Angle(Vec3(head.x, 0, head.z), Vec3(body.x, 0, body.z));
}

TEST_F(FeetAndLook, armed_his_head_follows_the_camera_unarmed_it_does_not) {
    Place({0, 0, 20});
    DragPad({12, 0}, 12);  // standing still the pad orbits the camera round him
    Run(0.3f);
    // Read after the orbit and before the sword is drawn, so both readings have the camera off to
    // the side and differ in the weapon.
    const float unarmed = HeadTurn(*this);
    Tap(KeyCode::C);  // draw the sword
    Run(0.6f);
    ASSERT_EQ(hero->baseState, B::Combat);
    const float armed = HeadTurn(*this);
    EXPECT_LT(unarmed, 8.0f);
    // Relative to the unarmed reading, to allow for turn that is in the clip itself: with 5
    // degrees unarmed, armed must exceed 15.
    EXPECT_GT(armed, unarmed + 10.0f);
}

// ---- trigger rules ----------------------------------------------------------------------------

struct VolumeCase {
    // Serves as both the volume's object name, which the rule is chosen by, and the test's name
    // suffix, so it must be unique and made of letters and digits.
    const char* name;
    // Adds components to the volume before the hero arrives; may be left empty.
    std::function<void(nb::GameObject&)> dress;
    // Runs after the walk. The object pointer is null if the volume was destroyed on the way, so
    // test it before use.
    std::function<void(HeroCtrl&, HUD&, nb::GameObject*, bool sawClimbButton)> check;
    friend void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }
};

// YardRun is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Volumes : public YardRun, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(Volumes, walking_through_a_volume_applies_the_rule_of_its_name) {
    const VolumeCase& c = GetParam();
    nb::GameObject* volume = engine->activeScene().CreateObject(c.name);
    volume->SetLayer(2);
    // With a depth of 0.6 m the volume spans z 21.2 to 21.8. The hero starts at z = 20, outside
    // it, and walks through to the far side.
    volume->transform().SetPosition({0, 1, 21.5f});
    auto* shape = volume->AddComponent<nb::BoxCollider>();
    shape->SetIsTrigger(true);
    shape->SetSize({3, 2, 0.6f});
    if (c.dress) c.dress(*volume);
    // A Ref and not the raw pointer, because it reads as null once the object is destroyed.
    nb::Ref<nb::GameObject> kept = volume;
    Place({0, 0, 20});
    bool sawButton = false;
    Key(KeyCode::W, true);
    // The callback samples the button during the walk, since it is hidden again by the end.
    // Returning false keeps the run from stopping early.
    Run(1.2f, [&] {
        sawButton = sawButton || hud->isClimbBtnVisible;
        return false;
    });
    Key(KeyCode::W, false);
    Run(0.3f);
    c.check(*hero, *hud, kept.Get(), sawButton);
}

SoundManager& Sound() {
    return SoundManager::Instance();
}

INSTANTIATE_TEST_SUITE_P(
    ByName, Volumes,
    ::testing::Values(VolumeCase{"HelpUs",
                                 {},
                                 [](HeroCtrl&, HUD&, nb::GameObject*, bool) {
                                     // Stops this case before the index below would read an empty
                                     // list.
                                     ASSERT_FALSE(Sound().helpMeVO.empty());
                                     EXPECT_EQ(Sound().VoiceOverAudioSource->clip.get(),
                                               Sound().helpMeVO[0].get());
                                 }},
                      VolumeCase{"Climb",
                                 {},
                                 [](HeroCtrl&, HUD& hud, nb::GameObject*, bool saw) {
                                     EXPECT_TRUE(saw) << "shown inside";
                                     EXPECT_FALSE(hud.isClimbBtnVisible) << "hidden again outside";
                                 }},
                      VolumeCase{"ClimbSpot",
                                 {},
                                 [](HeroCtrl&, HUD&, nb::GameObject*, bool saw) {
                                     // The name begins with "Climb", so a rule that matched by
                                     // prefix or substring would show the button and fail here.
                                     EXPECT_FALSE(saw) << "the name must match";
                                 }},
                      VolumeCase{"FinalRing",
                                 [](nb::GameObject& o) { o.AddComponent<CountingRing>()->endsLevel = true; },
                                 [](HeroCtrl& hero, HUD&, nb::GameObject* o, bool) {
                                     // Put back first, before an ASSERT can leave the lambda, so
                                     // that later tests do not start in a completed level.
                                     GameConstants::currentGameState = GameConstants::GameState::GamePlay;
                                     ASSERT_NE(o, nullptr);
                                     EXPECT_EQ(o->GetComponent<CountingRing>()->calls, 1);
                                     EXPECT_EQ(o->GetComponent<CountingRing>()->hero, &hero);
                                     EXPECT_TRUE(hero.rb->isKinematic()) << "the hero stops in the ring";
                                 }},
                      VolumeCase{"HandOverRing", [](nb::GameObject& o) { o.AddComponent<CountingRing>(); },
                                 [](HeroCtrl& hero, HUD&, nb::GameObject* o, bool) {
                                     ASSERT_NE(o, nullptr);
                                     EXPECT_EQ(o->GetComponent<CountingRing>()->calls, 1);
                                     EXPECT_FALSE(hero.rb->isKinematic())
                                         << "a ring that keeps the level in play lets him walk on";
                                 }},
                      VolumeCase{"RingWithoutBehaviour",
                                 {},
                                 [](HeroCtrl& hero, HUD&, nb::GameObject*, bool) {
                                     EXPECT_FALSE(hero.rb->isKinematic());
                                     EXPECT_EQ(hero.baseState, B::Base);
                                 }},
                      VolumeCase{"LockupGate", [](nb::GameObject& o) { o.AddComponent<CountingDoor>(); },
                                 [](HeroCtrl& hero, HUD&, nb::GameObject* o, bool) {
                                     ASSERT_NE(o, nullptr);
                                     EXPECT_EQ(o->GetComponent<CountingDoor>()->calls, 1);
                                     EXPECT_FALSE(hero.rb->isKinematic());
                                 }},
                      VolumeCase{"RingArrows", [](nb::GameObject& o) { o.AddComponent<CountingRing>(); },
                                 [](HeroCtrl& hero, HUD&, nb::GameObject* o, bool) {
                                     ASSERT_NE(o, nullptr) << "a ring first, so it stays";
                                     EXPECT_EQ(o->GetComponent<CountingRing>()->calls, 1);
                                     // Unchanged: had the arrow pickup rule also run, its ten
                                     // would make this 15.
                                     EXPECT_EQ(hero.maxArrowContains, 5);
                                 }}),
    [](const ::testing::TestParamInfo<VolumeCase>& p) { return std::string(p.param.name); });

// ---- pickups --------------------------------------------------------------------------------

struct PickupCase {
    const char* name;
    float x;
    // A pointer to member, so one test body can read whichever counter the case names, through
    // hero->*.
    int HeroCtrl::*count;
    friend void PrintTo(const PickupCase& c, std::ostream* os) { *os << c.name; }
};

class Pickups : public YardRun, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(Pickups, walking_through_a_pickup_adds_ten_once) {
    const PickupCase& c = GetParam();
    // Held as a Ref so that its removal can be seen after the walk.
    nb::Ref<nb::GameObject> pickup = engine->activeScene().Find(std::string("ClimbArea/") + c.name);
    ASSERT_TRUE(pickup);
    const int before = hero->*c.count;
    Place({c.x, 0, 24.6f});
    Key(KeyCode::W, true);
    Run(1.2f);
    Key(KeyCode::W, false);
    EXPECT_EQ(hero->*c.count, before + 10);
    EXPECT_EQ(Sound().mSoundCurrentID, 15);
    EXPECT_FALSE(pickup) << "the pickup is gone";
    Key(KeyCode::S, true);  // back through where it stood
    Run(1.2f);
    Key(KeyCode::S, false);
    // Compared with the count from before the first pass, so a second award would show as before +
    // 20.
    EXPECT_EQ(hero->*c.count, before + 10);
}

INSTANTIATE_TEST_SUITE_P(Yard, Pickups,
                         ::testing::Values(PickupCase{"Arrows", -4, &HeroCtrl::maxArrowContains},
                                           PickupCase{"Surrikens", 4, &HeroCtrl::maxSurrikenContains}),
                         [](const ::testing::TestParamInfo<PickupCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace climbtest
