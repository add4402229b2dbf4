/*
 * Builds small scenes in the PhysicsTest fixture, advances them with Run or engine.Frame, and
 * compares what Recorder components wrote down with the contacts and trigger overlaps the geometry
 * must produce. Frames last kStep, 0.02 s, so a frame count is also a fall time or a travel
 * distance. Recorder notes collision enters but no collision stays or exits, so an "enter" count
 * shows new contacts only. Collision events name the object carrying the other body, while trigger
 * events name the other collider's own object. Several tests expect silence, and there the shapes
 * are placed to overlap, or to fall through each other, so that the silence means something.
 */
#include <btBulletDynamicsCommon.h>

#include "physics_fixture.h"

using namespace nb;
using namespace nbtest;

namespace {

TEST_F(PhysicsTest, collision_enter_fires_once_per_new_contact_naming_both_shapes) {
    BoxCollider* ground = StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    auto* groundEar = ground->gameObject().AddComponent<Recorder>();
    Rigidbody* ball = SphereBody("Ball", {0, 2, 0});
    auto* ballEar = ball->gameObject().AddComponent<Recorder>();
    // The ball's centre drops from 2 to its resting height of 0.5, which takes about 0.55 s or 28
    // frames. The remaining frames of the 100 are resting contact and must add no further enter.
    Run(100);
    // ASSERT rather than EXPECT, because heard[0] is read below and would be out of range if
    // nothing had been heard.
    ASSERT_EQ(ballEar->Count("enter"), 1);
    ASSERT_EQ(groundEar->Count("enter"), 1);
    const Heard& b = ballEar->heard[0];
    EXPECT_EQ(b.other, "Ground");
    EXPECT_EQ(b.thisCollider, ball->GetComponent<SphereCollider>());
    EXPECT_EQ(b.otherCollider, ground);
    EXPECT_GT(b.normal.y, 0.99f) << "normal points from the other body toward the receiver";
    // The drop is 2 - 0.5 = 1.5 m, so the impact speed is about 5.42 m/s. The speed grows by about
    // 0.2 m/s per step, and the tolerance leaves room for landing a step early or late.
    EXPECT_NEAR(b.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.35f) << "impact speed";
    const Heard& g = groundEar->heard[0];
    EXPECT_EQ(g.other, "Ball");
    EXPECT_EQ(g.thisCollider, ground);
    EXPECT_EQ(g.otherCollider, ball->GetComponent<SphereCollider>());
    EXPECT_LT(g.normal.y, -0.99f);

    // Lifting the ball back up ends the contact, so the second landing has to count as a new one.
    ball->SetPosition({0, 2, 0});
    Run(100);
    EXPECT_EQ(ballEar->Count("enter"), 2) << "a new contact after separating";
}

TEST_F(PhysicsTest, child_weapon_shape_of_a_kinematic_body_reports_its_own_contact_to_both_sides) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // The hero's right face and the guard's left face both lie at x = 0.5, so the two bodies touch
    // from the start.
    Rigidbody* hero = BoxBody("Hero", {0, 0.5f, 0});
    hero->SetConstraints(RigidbodyConstraints::FreezeRotation);
    auto* heroEar = hero->gameObject().AddComponent<Recorder>();
    GameObject* guard = Object("Guard", {1, 1, 0});
    guard->AddComponent<BoxCollider>()->SetSize({1, 2, 1});
    auto* guardBody = guard->AddComponent<Rigidbody>();
    guardBody->SetIsKinematic(true);
    auto* guardEar = guard->AddComponent<Recorder>();
    GameObject* fist = Object("Fist", {}, &guard->transform());
    // Object places things with SetPosition, so the offset from the guard is set afterwards. It
    // puts the fist's centre at x = 0.45 in the world, spanning 0.3 to 0.6 and thus reaching 0.2
    // into the hero.
    fist->transform().SetLocalPosition({-0.55f, -0.5f, 0});
    fist->SetTag("Weapon");
    auto* fistBox = fist->AddComponent<BoxCollider>();
    fistBox->SetSize({0.3f, 0.3f, 0.3f});
    // Disabled for now, so that the first contact belongs to the guard's own box alone.
    fistBox->SetEnabled(false);
    auto* fistEar = fist->AddComponent<Recorder>();
    for (int i = 0; i < 30; ++i) {
        // Set again before each frame because the contact takes the sideways speed away. The
        // vertical speed is kept so that gravity still acts.
        hero->SetVelocity({1, hero->velocity().y, 0});  // leaning on the guard
        engine.Frame(kStep);
    }
    ASSERT_EQ(guardEar->Count("enter", "Hero"), 1) << "kinematic guard and dynamic hero touch";
    EXPECT_EQ(fistEar->Count("enter"), 0);

    fistBox->SetEnabled(true);  // a strike
    for (int i = 0; i < 5; ++i) {
        hero->SetVelocity({1, hero->velocity().y, 0});
        engine.Frame(kStep);
    }
    // Contacts are counted per pair of shapes, not per pair of bodies: guard box with hero is the
    // first, fist with hero the second.
    ASSERT_EQ(guardEar->Count("enter", "Hero"), 2) << "the fist is a new pair even though the bodies touch";
    EXPECT_EQ(guardEar->heard.back().thisCollider, fistBox);
    EXPECT_EQ(guardEar->heard.back().thisCollider->tag(), "Weapon");
    EXPECT_EQ(fistEar->Count("enter", "Hero"), 1) << "the shape's own object hears it too";
    ASSERT_EQ(heroEar->Count("enter", "Guard"), 2) << "both sides told, naming the other body's object";
    // The event names "Guard", the object with the body, yet otherCollider is the fist. A handler
    // that needs the striking part must read the collider.
    EXPECT_EQ(heroEar->heard.back().otherCollider, fistBox);
}

// The shape's centre sits 1 above the object's origin, so body and object positions must stay
// apart by that offset. The object falls 1 m in about 0.45 s and has to come to rest with its
// origin, not the capsule's centre, at ground height.
TEST_F(PhysicsTest, a_single_offset_shape_reports_its_contacts) {
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* go = Object("Hero", {0, 1, 0});
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetCenter({0, 1, 0});  // feet at the object's origin
    go->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
    auto* ear = go->AddComponent<Recorder>();
    Run(60);
    ASSERT_EQ(ear->Count("enter", "Ground"), 1);
    EXPECT_EQ(ear->heard[0].thisCollider, capsule);
    EXPECT_NEAR(go->transform().position().y, 0, 0.02f);
}

TEST_F(PhysicsTest, kinematic_pairs_and_static_pairs_report_no_contact) {
    Rigidbody* a = BoxBody("A", {0, 0, 0});
    a->SetIsKinematic(true);
    Rigidbody* b = BoxBody("B", {0.5f, 0, 0});
    b->SetIsKinematic(true);
    // A reaches from -0.5 to 0.5 in height and this box's top is at 0, so A overlaps both B and C
    // from the first frame. Five frames are enough to show that neither pair is reported.
    StaticBox("C", {0, -0.5f, 0}, {3, 1, 3});
    auto* ear = a->gameObject().AddComponent<Recorder>();
    Run(5);
    EXPECT_TRUE(ear->heard.empty());
}

// One way of moving through the trigger. The flag sets the body's mode and also picks between
// MovePosition and SetVelocity in the loop.
struct PassCase {
    const char* name;
    bool kinematic;
};

TEST_F(PhysicsTest, trigger_enter_and_exit_fire_once_each_as_a_body_passes_through) {
    const PassCase cases[] = {{"kinematic mover", true}, {"dynamic mover", false}};
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* water = StaticBox("WaterTrigger", {0, 0, 0}, {2, 2, 2});
        water->SetIsTrigger(true);
        auto* waterEar = water->gameObject().AddComponent<Recorder>();
        Rigidbody* mover = SphereBody("Hero", {-4, 0, 0}, 0.3f);
        mover->SetUseGravity(false);
        mover->SetIsKinematic(c.kinematic);
        auto* moverEar = mover->gameObject().AddComponent<Recorder>();
        for (int i = 0; i < 80; ++i) {
            // Both ways cover 0.1 m per frame, since 5 m/s times 0.02 s is 0.1 m. Eighty frames
            // therefore carry the mover from x = -4 to about x = 4.
            if (c.kinematic)
                mover->MovePosition(mover->position() + Vec3{0.1f, 0, 0});
            else
                mover->SetVelocity({5, 0, 0});
            engine.Frame(kStep);
        }
        // The overlap ends at x = 1.3, the zone's half width of 1 plus the radius of 0.3, so
        // beyond 3 the exit is due.
        ASSERT_GT(mover->position().x, 3);
        EXPECT_EQ(moverEar->Count("trigger-enter", "WaterTrigger"), 1);
        EXPECT_EQ(moverEar->Count("trigger-exit", "WaterTrigger"), 1);
        // The overlap is 2.6 m long, about 26 frames at 0.1 m each, so more than 10 stays leaves a
        // wide margin.
        EXPECT_GT(moverEar->Count("trigger-stay", "WaterTrigger"), 10);
        EXPECT_EQ(waterEar->Count("trigger-enter", "Hero"), 1);
        EXPECT_EQ(waterEar->Count("trigger-exit", "Hero"), 1);
        EXPECT_EQ(moverEar->Count("enter"), 0) << "triggers never make contacts";
        EXPECT_NEAR(mover->velocity().y, 0, 1e-4f) << "and never push";
        // Enter comes before the stays, exit after.
        std::vector<std::string> seq;
        // Runs of equal events are folded into one entry, so the number of stays does not matter
        // and only the order is compared.
        for (const auto& h : moverEar->heard)
            if (seq.empty() || seq.back() != h.what) seq.push_back(h.what);
        EXPECT_EQ(seq, (std::vector<std::string>{"trigger-enter", "trigger-stay", "trigger-exit"}));
        // Both cases share one engine and use the same names and places, so this pair is removed,
        // and a frame run, before the next case builds its own.
        engine.Destroy(&water->gameObject());
        engine.Destroy(&mover->gameObject());
        engine.Frame(kStep);
    }
}

TEST_F(PhysicsTest, disabling_or_destroying_a_collider_inside_a_trigger_sends_the_exit) {
    BoxCollider* zone = StaticBox("Climb", {0, 0, 0}, {4, 4, 4});
    zone->SetIsTrigger(true);
    auto* zoneEar = zone->gameObject().AddComponent<Recorder>();
    Rigidbody* a = SphereBody("A", {0, 0, 0});
    // Without gravity the spheres stay inside the zone, so an exit can only come from disabling or
    // destroying them.
    a->SetUseGravity(false);
    Rigidbody* b = SphereBody("B", {1, 0, 0});
    b->SetUseGravity(false);
    auto* aEar = a->gameObject().AddComponent<Recorder>();
    Run(3);
    ASSERT_EQ(zoneEar->Count("trigger-enter"), 2);

    a->GetComponent<SphereCollider>()->SetEnabled(false);
    // Checked with no frame in between: disabling the collider sends the exit to both sides during
    // the call itself. The destroyed object's exit is checked only after frames have run.
    EXPECT_EQ(zoneEar->Count("trigger-exit", "A"), 1);
    EXPECT_EQ(aEar->Count("trigger-exit", "Climb"), 1);
    engine.Destroy(&b->gameObject());
    Run(3);
    EXPECT_EQ(zoneEar->Count("trigger-exit", "B"), 1);
    // Still one exit for each sphere, so the later frames did not send A's exit a second time.
    EXPECT_EQ(zoneEar->Count("trigger-exit"), 2);
    a->GetComponent<SphereCollider>()->SetEnabled(true);
    Run(2);
    EXPECT_EQ(zoneEar->Count("trigger-enter", "A"), 2) << "re-enabled inside: a new enter";
}

TEST_F(PhysicsTest, a_trigger_on_a_child_of_a_body_tells_the_child_and_the_body) {
    BoxCollider* wall = StaticBox("Wall", {3, 0, 0}, {1, 4, 4});
    GameObject* civilian = Object("Civilian", {0, 0, 0});
    civilian->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    auto* body = civilian->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    auto* rootEar = civilian->AddComponent<Recorder>();
    GameObject* sense = Object("Sense", {}, &civilian->transform());
    auto* sphere = sense->AddComponent<SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetRadius(1);
    auto* senseEar = sense->AddComponent<Recorder>();
    auto* wallEar = wall->gameObject().AddComponent<Recorder>();
    // The child has no body of its own, so its collider belongs to the parent's. That is why the
    // parent also hears the child's trigger.
    EXPECT_EQ(sphere->attachedRigidbody(), body);
    Run(2);
    EXPECT_TRUE(rootEar->heard.empty());
    // The wall's near face is at x = 2.5. The sphere now reaches 1.8 + 1 = 2.8, while the box
    // reaches only 1.8 + 0.25 = 2.05.
    body->MovePosition({1.8f, 0, 0});  // the sphere now reaches into the wall, the box does not
    Run(2);
    EXPECT_EQ(senseEar->Count("trigger-enter", "Wall"), 1);
    EXPECT_EQ(rootEar->Count("trigger-enter", "Wall"), 1);
    // The wall is told the trigger's own object, "Sense", and not "Civilian", which carries the
    // body.
    EXPECT_EQ(wallEar->Count("trigger-enter", "Sense"), 1);
    EXPECT_EQ(rootEar->Count("enter"), 0) << "a kinematic body does not touch static walls";
}

TEST_F(PhysicsTest, an_unheard_trigger_overlap_costs_no_shape_test_and_a_late_listener_hears_it_enter) {
    // A ragdoll limb resting on the ground while the character stands: nobody listens.
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* limb = Object("LowerLeg", {0, 0.2f, 0});
    limb->AddComponent<CapsuleCollider>()->SetIsTrigger(true);
    limb->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Run(3);
    // Bullet keeps a manifold for a pair once its shapes are handed to the narrow phase, so a
    // count of zero shows that the overlap was never examined that closely.
    btDispatcher& dispatcher = *world().bullet().getDispatcher();
    EXPECT_EQ(dispatcher.getNumManifolds(), 0) << "no one hears this pair: no shape test ran";

    auto* ear = limb->AddComponent<Recorder>();
    // Two frames give exactly one enter and then one stay.
    Run(2);
    EXPECT_EQ(ear->Count("trigger-enter", "Ground"), 1) << "the new listener hears the overlap begin";
    EXPECT_EQ(ear->Count("trigger-stay", "Ground"), 1);

    // Removes only the listener, and the limb goes on overlapping the ground. A remembered overlap
    // would greet the next listener with a stay and no enter.
    engine.Destroy(ear);
    Run(3);
    auto* again = limb->AddComponent<Recorder>();
    Run(2);
    EXPECT_EQ(again->Count("trigger-enter", "Ground"), 1) << "no stale overlap kept while unheard";
    EXPECT_EQ(again->Count("trigger-exit"), 0);

    limb->transform().SetPosition({0, 3, 0});
    Run(2);
    EXPECT_EQ(again->Count("trigger-exit", "Ground"), 1);
}

// Neither object has a Rigidbody. The rock lies wholly inside the zone, so the silence comes from
// both being static and not from a gap between them.
TEST_F(PhysicsTest, static_collider_in_a_static_trigger_reports_nothing) {
    StaticBox("Zone", {0, 0, 0}, {4, 4, 4})->SetIsTrigger(true);
    BoxCollider* rock = StaticBox("Rock", {0, 0, 0}, {1, 1, 1});
    auto* ear = rock->gameObject().AddComponent<Recorder>();
    Run(3);
    EXPECT_TRUE(ear->heard.empty());
}

TEST_F(PhysicsTest, ignored_layer_pairs_never_collide) {
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10}, 9);
    StaticBox("Ledge", {0, -0.5f, 0}, {10, 1, 10}, 9)->transform().SetPosition({0, -0.5f, 20});
    BoxCollider* climb = StaticBox("ClimbZone", {0, 2, 0}, {2, 2, 2}, 9);
    climb->SetIsTrigger(true);
    world().IgnoreLayerCollision(8, 9);
    // Asked in the opposite order to the call above, because the setting belongs to the pair and
    // not to the order of its layers.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(scene(), 9, 8));
    Rigidbody* limb = BoxBody("Limb", {0, 4, 0}, {0.5f, 0.5f, 0.5f}, 8);
    auto* ear = limb->gameObject().AddComponent<Recorder>();
    // In 1.2 s the limb falls about 7 m, through the trigger zone at heights 1 to 3 and then
    // through the ground.
    Run(60);
    EXPECT_LT(limb->position().y, -1) << "fell through the ignored layer";
    EXPECT_TRUE(ear->heard.empty()) << "no contacts, no triggers";

    // Layer 8 with itself, switched off while two limbs rest on each other.
    Rigidbody* lower = BoxBody("Lower", {0, 0.5f, 20}, {1, 1, 1}, 8);
    Rigidbody* upper = BoxBody("Upper", {0, 1.5f, 20}, {1, 1, 1}, 8);
    Physics::IgnoreLayerCollision(scene(), 8, 8, false);
    // Layer 8 has to meet layer 9 again, or the lower box would fall through the ledge and the
    // stack could not stand.
    world().IgnoreLayerCollision(8, 9, false);
    Run(60);
    EXPECT_NEAR(upper->position().y, 1.5f, 0.05f) << "stacked while layer 8 collides with itself";
    // With the last argument left out the pair is ignored. The boxes are already resting on each
    // other, so the change must reach existing contacts as well as new ones.
    Physics::IgnoreLayerCollision(scene(), 8, 8);
    Run(30);
    EXPECT_LT(upper->position().y, 1.2f) << "sinks into the lower limb once ignored";
    // The lower box still rests on the ledge, which shows that only the pairing of layer 8 with
    // itself was switched off.
    EXPECT_NEAR(lower->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, layer_changes_and_bad_layers_are_handled) {
    LogCapture log;
    world().IgnoreLayerCollision(3, 40);
    EXPECT_TRUE(log.Contains("layers must be 0..31"));
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10}, 9);
    Rigidbody* rb = BoxBody("Crate", {0, 0.5f, 0});
    Run(20);
    // Ignored while the crate is still on layer 0, so nothing changes until SetLayer moves the
    // resting crate to layer 5.
    world().IgnoreLayerCollision(5, 9);
    rb->gameObject().SetLayer(5);
    Run(30);
    EXPECT_LT(rb->position().y, 0) << "the object's new layer is used at once";
}

TEST_F(PhysicsTest, destroying_objects_inside_contact_handlers_is_safe) {
    // Pairs are told lower id first, so creation order decides who hears first.
    BoxCollider* ground = StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    auto* groundEar = ground->gameObject().AddComponent<Recorder>();
    groundEar->destroyOtherOnContact = true;
    // Arrow and Star are destroyed along with their recorders, so their events are also copied to
    // vectors that the test itself owns.
    std::vector<Heard> arrowHeard, starHeard, padHeard;
    Rigidbody* arrow = SphereBody("Arrow", {0, 1, 0});
    arrow->gameObject().AddComponent<Recorder>()->sink = &arrowHeard;
    // At x = 20 the star is well beyond the ground's edge at x = 5. It lands on the pad instead,
    // which keeps the two destroy cases apart.
    Rigidbody* star = SphereBody("Star", {20, 1, 0});
    auto* starEar = star->gameObject().AddComponent<Recorder>();
    starEar->destroySelfOnContact = true;
    starEar->sink = &starHeard;
    StaticBox("Pad", {20, -0.5f, 0}, {2, 1, 2})->gameObject().AddComponent<Recorder>()->sink = &padHeard;
    Run(60);
    EXPECT_EQ(groundEar->Count("enter", "Arrow"), 1);
    EXPECT_TRUE(arrowHeard.empty()) << "destroyed by the ground's handler before its own turn";
    EXPECT_EQ(starHeard.size(), 1u) << "the star hears its landing and removes itself";
    EXPECT_TRUE(padHeard.empty()) << "a self-destroyed object is not reported to the other side";
    EXPECT_EQ(scene().Find("Arrow"), nullptr);
    EXPECT_EQ(scene().Find("Star"), nullptr);
    // Ground and Pad have no Rigidbody and do not count, so zero means that both destroyed bodies
    // have left the world.
    EXPECT_EQ(world().BodyCount(), 0u);
}

// The body must leave the first scene's world and join the persistent scene's, which also has to
// be stepped. In 0.6 s it falls about 1.8 m, from 5 to roughly 3.2, so it never nears the ground.
TEST_F(PhysicsTest, a_body_moved_to_the_persistent_scene_keeps_simulating) {
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* rb = SphereBody("Keeper", {0, 5, 0});
    engine.DontDestroyOnLoad(&rb->gameObject());
    Run(30);
    EXPECT_EQ(PhysicsWorld::Of(engine.persistentScene()).BodyCount(), 1u);
    EXPECT_LT(rb->position().y, 4.5f);
}

}  // namespace
