/*
 * Runs the hero's frame: it polls the control source, copies the buttons into the flags the state
 * steps read, probes the ground, feeds the animator and hands over to the step of the current base
 * state. Start has to run first, since it finds the components, sets up the physics and makes a
 * touch source if none was given. Root motion is applied in a hook of its own, and dive rotation
 * or the camera toggle follows in LateUpdate. The remaining code registers types, fields and
 * methods by name.
 */
#include "player/hero_ctrl.h"

#include <cmath>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "platform/kits/minimap/mini_map.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/kits/touch/touch_stick.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/destory_weapon.h"
#include "player/hero_camera.h"
#include "player/hero_hud.h"
#include "player/player_weapon.h"
#include "player/shake_camera.h"
#include "player/target_dummy.h"
#include "player/trail_effect_manager.h"

namespace {

/// Ends the current hook the way a missing reference does, naming what was missing.
template <typename T>
T& Require(T* p, const char* what) {
    // The throw leaves the rest of the hook undone, so anything that must happen without this
    // object belongs before the call.
    if (!p) throw nb::MissingReference(what);
    return *p;
}

/// The sound manager, or null: a scene without one plays nothing but never stops the hero.
SoundManager* Sounds() {
    return SoundManager::soundInitializer;
}

}  // namespace

// The component is looked up on each call, and null means either no HUD object or one without a
// HeroHud, so callers check the result.
HeroHud* HeroCtrl::getHUD() const {
    nb::GameObject* hud = mHUD.Get();
    return hud ? hud->GetComponent<HeroHud>() : nullptr;
}

// Takes ownership and destroys the former source. A source set before Start keeps the touch source
// from being made; with null set later, the hero gets cleared controls each frame.
void HeroCtrl::SetControlSource(std::unique_ptr<HeroControlSource> source) {
    controlSource_ = std::move(source);
}

// ---- set-up ------------------------------------------------------------------------------

void HeroCtrl::Start() {
    a = GetComponent<nb::Animator>();
    col = GetComponent<nb::CapsuleCollider>();
    hero = &transform();
    rb = GetComponent<nb::Rigidbody>();

    startingPosition = hero->localPosition();
    // Keeps the designer-set health as it is at the start, before play can change it.
    totalHealth = currentHealth;

    if (a) a->speed = animSpeed;
    // Only a warning: set-up goes on without the bone.
    if (!rootBone) {
        nb::Log::Warning(
            "Root Bone not assigned! -  Please assign your character's root bone to the Root Bone field");
    }
    // Index 1 is the second layer, so a controller with a single layer is left alone.
    if (a && a->layerCount() >= 2) a->SetLayerWeight(1, 1.0f);

    rb->SetMass(3.0f);
    // Keeps collisions from tipping the hero over; his turns are written to the transform instead.
    rb->SetConstraints(nb::RigidbodyConstraints::FreezeRotation);
    nb::PhysicsWorld& world = nb::PhysicsWorld::Of(scene());
    // This changes the physics world of the whole scene, so it holds for everything on these
    // layers, not just the hero.
    world.IgnoreLayerCollision(8, 9, true);
    // Arrows and stars (layer 10) leave from beside the hero and may pass each other and the
    // climbable markers; they still strike the world and the characters.
    for (int layer : {8, 9, 10}) world.IgnoreLayerCollision(10, layer, true);

    cacheDist = climbCheckDistance;
    if (nb::GameObject* mainCamera = engine().FindWithTag("MainCamera")) cam = &mainCamera->transform();

    // The ragdoll's limbs rest while the animation plays: kinematic bodies, trigger shapes.
    bones.clear();
    // The list takes every transform the search returns, not just limbs, which is why the two
    // checks below have to spare the hero's own body and capsule.
    for (nb::Transform* t : GetComponentsInChildren<nb::Transform>(true)) {
        bones.emplace_back(t);
        nb::GameObject& go = t->gameObject();
        // The hero's own body must stay dynamic, because jumping sets its velocity.
        if (auto* body = go.GetComponent<nb::Rigidbody>(); body && body != rb.Get())
            body->SetIsKinematic(true);
        // As triggers the limb shapes report overlaps but do not push, so they cannot shove
        // against the hero's own capsule.
        if (auto* shape = go.GetComponent<nb::Collider>();
            shape && shape != static_cast<nb::Collider*>(col.Get())) {
            shape->SetIsTrigger(true);
        }
    }
    liftVector = {0, 2, 0};

    // Links to the HUD: a missing HUD, stick, map or sword collider ends set-up here.
    if (!mHUD) mHUD = &Require(engine().FindWithTag("HUD"), "no object tagged HUD");
    // From here on a missing object throws, and the weapon set-up at the end of Start is then not
    // reached.
    HeroHud& hud = Require(getHUD(), "the HUD object has no HUD");
    Require(hud.miniMap(), "the HUD has no mini-map").SetTarget(&gameObject());
    doWalk = true;
    // Set before the touch source is built, which takes this stick.
    leftStick = &Require(hud.movementStick(), "the HUD has no movement stick");
    // A source handed in earlier, such as a script, is kept, though the stick is required even
    // then. The camera pad may be null: the touch source then falls back to the kit's desktop
    // look.
    if (!controlSource_)
        controlSource_ = std::make_unique<TouchControlSource>(engine(), leftStick.Get(), hud.cameraPad());

    // The sword and its box are only checked here, so that a wrongly set-up hero stops before any
    // weapon is shown.
    nb::GameObject& sword = Require(weapons.sword_Hand.Get(), "weapons.sword_Hand is not set");
    Require(sword.GetComponent<nb::BoxCollider>(), "sword_Hand has no BoxCollider");

    // Raises the flag that the weapon button normally sets. It lasts until the next ReadInput
    // overwrites it.
    doCombat = true;
    SetWeaponStatus();
    // After the skin swap: the chosen sword's hit shape stays off until the sword is drawn.
    SetSwordColliderEnabled(false);
}

// ---- frame step ----------------------------------------------------------------------------

void HeroCtrl::Update() {
    // Polled before the game state is checked, so a script's clock and its press detection keep
    // running outside play too.
    PollControls();
    // Outside play no state step runs, and apart from the two gaits reset here the flags keep
    // their last values.
    if (GameConstants::currentGameState != GameConstants::GameState::GamePlay) {
        isWalking = false;
        isRunning = false;
        if (SoundManager* sounds = Sounds()) sounds->PlayExtraSound(0, 0.0f);
        return;
    }

    // The order matters: flags first, then the ground probe, then the state step, so that a jump
    // press is judged against the ground of the same frame.
    ReadInput();
    // Everything below uses the animator unchecked, including the state steps through the small
    // helpers.
    if (!HasAnimator()) return;

    GroundCheck();

    const float dt = Time().deltaTime;
    // The stick axes are damped with a time step a hundred times the real one: at 50 frames a
    // second they get 2 instead of 0.02, so they reach the stick's value almost at once. MouseX
    // gets the real step and four times the damping time, so it trails smoothly.
    a->SetFloat("AxisY", v, setFloatDampTime, dt * 100.0f);
    a->SetFloat("MouseX", mX, setFloatDampTime * 4.0f, dt);
    a->SetFloat("AxisX", h, setFloatDampTime, dt * 100.0f);

    // Adds both axes, so the value can pass 1: full forward alone gives about 0.56, and both axes
    // at 1 give about 1.11.
    if (SoundManager* sounds = Sounds()) sounds->PlayExtraSound(3, (std::fabs(v) + std::fabs(h)) / 1.8f);
    a->SetBool("Grounded", grounded);

    // The state is read once here, so a change made inside a step is picked up by this switch on
    // the next played frame.
    switch (baseState) {
        case BaseState::Base:
            _Base();
            break;
        case BaseState::Climb:
            _Climb();
            break;
        case BaseState::Swim:
            _Swim();
            break;
        case BaseState::Fly:
            _Fly();
            break;
        case BaseState::PhysX:
            _PhysX();
            break;
        case BaseState::Combat:
            _Combat();
            break;
    }
}

void HeroCtrl::PollControls() {
    // Cleared before the fill because a scripted source adds to the stick and look values and only
    // ever sets buttons to held, never back.
    controls = {};
    // Unscaled time keeps a script at real speed while game time is slowed or stopped.
    if (controlSource_) controlSource_->Fill(controls, Time().unscaledDeltaTime);
    // Wiped after the fill, not instead of it, so the source still advances. A script plays on
    // unseen, and a button it holds across the whole block does not read as a new press when the
    // block ends.
    if (controlsHeld) controls = {};
}

// Overwrites every flag listed here on each played frame. A press therefore lasts one frame, and a
// step may clear a flag to use it up, as _Combat does with an attack press when no arrows are
// left.
void HeroCtrl::ReadInput() {
    const HeroControls& c = controls;
    h = c.move.x;
    v = c.move.y;
    doJumpDown = c.jump.down;
    // The attack buttons are kept in both forms: the press starts a strike, and holding on lets
    // _Combat carry the combo to the next one.
    doAtk1Down = c.punch.down;
    doAtk1 = c.punch.held;
    doAtk2Down = c.kick.down;
    doAtk2 = c.kick.held;
    // Code raises this flag as well: showNextWeapon sets it and calls _Base directly, to draw
    // without a button press.
    doCombat = c.selectWeapon.down;
    doClimb = c.climb.down;
    doWalk = c.walk.down;
    doThrow = c.throwStar.down;
    changeCamState = c.camControl.down;
    doFwd = c.evadeForward.down;
    doBack = c.evadeBack.down;
    doLeft = c.evadeLeft.down;
    doRight = c.evadeRight.down;
    doNextWeapon = c.nextWeapon.down;
    doFly = c.fly.down;
    doSprint = c.sprint.down;
    doSneak = c.sneak.down;
    // Taken from held, not down, because _Combat stops the hero turning on the ground for as long
    // as it is true.
    doLShift = c.lookLock.held;
    doDance1 = c.dance1.down;
    doDance2 = c.dance2.down;
    doDance3 = c.dance3.down;
    doPullLever = c.pullLever.down;
    doPushButton = c.pushButton.down;
}

void HeroCtrl::GroundCheck() {
    const nb::Vec3 up = hero->up();
    // The ray starts at the height of the capsule's centre, so groundedDistance counts from there
    // and not from the feet. With the centre at 0.9 and a distance of 1.0, ground counts down to
    // 0.1 below the hero's origin.
    const nb::Vec3 origin = hero->position() + up * col->center().y;
    grounded = nb::PhysicsWorld::Of(scene()).Raycast(origin, -up, groundHit, groundedDistance, groundLayers);
    // Drops the previous hit, so that nothing in the air goes on using the last ground's point or
    // normal.
    if (!grounded) groundHit = {};
}

// ---- root motion and after-frame steps ---------------------------------------------------

void HeroCtrl::OnAnimatorMove() {
    // In the other four states the animation's own motion is dropped.
    if (baseState != BaseState::Base && baseState != BaseState::Combat) return;
    // This hook does not go through Update's animator check, so it makes its own.
    if (!a || !rb) return;
    // On the ground _Combat zeroes the horizontal velocity, so this step is what carries the hero
    // along there. moveSpeed scales the clip's stride: a step of 0.05 at 1.2 moves him 0.06.
    rb->SetPosition(rb->position() + a->deltaPosition() * moveSpeed);
    hero->SetRotation(hero->rotation() * a->deltaRotation());
}

// At most one branch runs per frame. While the hero swims or flies with that ability on, a camera
// press is not acted on, and the next ReadInput overwrites it.
void HeroCtrl::LateUpdate() {
    if (canSwim && baseState == BaseState::Swim) {
        DiveRotation(diveRotSpeed);
    } else if (canFly && baseState == BaseState::Fly) {
        DiveRotation(flyRotSpeed);
    } else if (changeCamState) {
        // Cleared here because Update skips ReadInput outside play: a press left standing would
        // toggle the camera again on every frame until play resumed.
        changeCamState = false;
        HeroCamera& rig = Require(GetComponent<HeroCamera>(), "the hero has no HeroCamera");
        switch (rig.camState) {
            case HeroCamera::CameraState::ThirdPerson:
                rig.ChangeGameControls(HeroCamera::CameraState::FirstPerson);
                break;
            case HeroCamera::CameraState::FirstPerson:
                rig.ChangeGameControls(HeroCamera::CameraState::ThirdPerson);
                break;
            // Orbit takes no part in the toggle; the press is used up without a change.
            case HeroCamera::CameraState::Orbit:
                break;
        }
    }
}

// ---- small helpers -------------------------------------------------------------------------

bool HeroCtrl::HasAnimator() const {
    // False before Start has found the animator, and also when the hero has none.
    return a.Get() != nullptr;
}

// These wrappers do not check the animator; Update returns before the state steps when there is
// none.
void HeroCtrl::SetBool(std::string_view name, bool value) {
    a->SetBool(name, value);
}
void HeroCtrl::SetInteger(std::string_view name, int value) {
    a->SetInteger(name, value);
}
bool HeroCtrl::GetBool(std::string_view name) const {
    return a->GetBool(name);
}

nb::Vec3 HeroCtrl::Velocity() const {
    return rb->velocity();
}
void HeroCtrl::SetVelocity(const nb::Vec3& velocity) {
    rb->SetVelocity(velocity);
}
bool HeroCtrl::IsKinematic() const {
    return rb->isKinematic();
}
// Looks at the base layer only, so a blend on the second layer does not hold back the flag resets
// at the end of _Combat.
bool HeroCtrl::InTransition() const {
    return a->IsInTransition(0);
}

void HeroCtrl::PlaySound(int id) {
    if (SoundManager* sounds = Sounds()) sounds->PlaySound(id);
}

// ---- registration --------------------------------------------------------------------------

void HeroCtrl::Weapons::Describe(nb::TypeBuilder<Weapons>& t) {
    t.Field("sword_Hand", &Weapons::sword_Hand)
        .Field("sword_Holster", &Weapons::sword_Holster)
        .Field("bow_Hand", &Weapons::bow_Hand)
        .Field("bow_Holster", &Weapons::bow_Holster)
        .Field("bow_Quiver", &Weapons::bow_Quiver)
        .Field("bow_Arrow", &Weapons::bow_Arrow)
        .Field("rifle_Hand", &Weapons::rifle_Hand)
        .Field("rifle_Holster", &Weapons::rifle_Holster)
        .Field("pistol_Hand", &Weapons::pistol_Hand)
        .Field("pistol_Holster", &Weapons::pistol_Holster)
        .Field("surrikens", &Weapons::surrikens);
}

void HeroCtrl::AnimControllers::Describe(nb::TypeBuilder<AnimControllers>& t) {
    t.Field("baseC", &AnimControllers::baseC)
        .Field("climb", &AnimControllers::climb)
        .Field("swim", &AnimControllers::swim)
        .Field("fly", &AnimControllers::fly);
}

// A new enumerator needs a row in its table to have a name; the compiler does not notice a missing
// one.
std::vector<std::pair<std::string_view, HeroCtrl::BaseState>> nb::EnumNames<HeroCtrl::BaseState>::Get() {
    using S = HeroCtrl::BaseState;
    return {{"Base", S::Base}, {"Climb", S::Climb},   {"Swim", S::Swim},
            {"Fly", S::Fly},   {"Combat", S::Combat}, {"PhysX", S::PhysX}};
}
std::vector<std::pair<std::string_view, HeroCtrl::WeaponState>> nb::EnumNames<HeroCtrl::WeaponState>::Get() {
    using W = HeroCtrl::WeaponState;
    return {
        {"None", W::None}, {"Sword", W::Sword}, {"Bow", W::Bow}, {"Rifle", W::Rifle}, {"Pistol", W::Pistol}};
}
std::vector<std::pair<std::string_view, HeroCtrl::ClimbState>> nb::EnumNames<HeroCtrl::ClimbState>::Get() {
    using C = HeroCtrl::ClimbState;
    return {{"Climb", C::Climb}, {"Top", C::Top},   {"Corner", C::Corner}, {"Wall", C::Wall},
            {"Area", C::Area},   {"Edge", C::Edge}, {"None", C::None}};
}

// A new designer field needs an entry here besides its member. Entries hold just a name and a
// pointer, so default values stay with the members. The methods at the end can be reached by their
// quoted names, so renaming one means finding the uses of that string too.
void HeroCtrl::Describe(nb::TypeBuilder<HeroCtrl>& t) {
    // Designer-set fields (run-time state is not serialised).
    t.Field("maxArrowContains", &HeroCtrl::maxArrowContains)
        .Field("maxSurrikenContains", &HeroCtrl::maxSurrikenContains)
        .Field("currentHealth", &HeroCtrl::currentHealth)
        .Field("groundLayers", &HeroCtrl::groundLayers)
        .Field("wallRunLayers", &HeroCtrl::wallRunLayers)
        .Field("canRotate", &HeroCtrl::canRotate)
        .Field("rotSpeed", &HeroCtrl::rotSpeed)
        .Field("baseDrag", &HeroCtrl::baseDrag)
        .Field("animSpeed", &HeroCtrl::animSpeed)
        .Field("moveSpeed", &HeroCtrl::moveSpeed)
        .Field("canJump", &HeroCtrl::canJump)
        .Field("jumpHeight", &HeroCtrl::jumpHeight)
        .Field("groundedDistance", &HeroCtrl::groundedDistance)
        .Field("setFloatDampTime", &HeroCtrl::setFloatDampTime)
        .Field("canEvade", &HeroCtrl::canEvade)
        .Field("doubleTapSpeed", &HeroCtrl::doubleTapSpeed)
        .Field("canWallRun", &HeroCtrl::canWallRun)
        .Field("baseState", &HeroCtrl::baseState)
        .Field("weaponState", &HeroCtrl::weaponState)
        .Field("weapons", &HeroCtrl::weapons)
        .Field("Arrow", &HeroCtrl::Arrow)
        .Field("ArrowPosition", &HeroCtrl::ArrowPosition)
        .Field("surrikenHandPosition", &HeroCtrl::surrikenHandPosition)
        .Field("canNextWeapon", &HeroCtrl::canNextWeapon)
        .Field("canDrawHolster", &HeroCtrl::canDrawHolster)
        .Field("swords", &HeroCtrl::swords)
        .Field("swordCovers", &HeroCtrl::swordCovers)
        .Field("bloodParticle", &HeroCtrl::bloodParticle)
        .Field("shieldParticle", &HeroCtrl::shieldParticle)
        .Field("shieldIndicator", &HeroCtrl::shieldIndicator)
        .Field("jumpDelay", &HeroCtrl::jumpDelay)
        .Field("delayGotHit", &HeroCtrl::delayGotHit)
        .Field("animCtrl", &HeroCtrl::animCtrl)
        .Field("canClimb", &HeroCtrl::canClimb)
        .Field("climbLayers", &HeroCtrl::climbLayers)
        .Field("climbSpeed", &HeroCtrl::climbSpeed)
        .Field("climbCheckRadius", &HeroCtrl::climbCheckRadius)
        .Field("climbCheckDistance", &HeroCtrl::climbCheckDistance)
        .Field("climbOffsetToWall", &HeroCtrl::climbOffsetToWall)
        .Field("heightOffsetToEdge", &HeroCtrl::heightOffsetToEdge)
        .Field("smoothDistanceSpeed", &HeroCtrl::smoothDistanceSpeed)
        .Field("cornerSideOffset", &HeroCtrl::cornerSideOffset)
        .Field("cornerReach", &HeroCtrl::cornerReach)
        .Field("canSwim", &HeroCtrl::canSwim)
        .Field("swimSpeed", &HeroCtrl::swimSpeed)
        .Field("diveRotSpeed", &HeroCtrl::diveRotSpeed)
        .Field("waterDrag", &HeroCtrl::waterDrag)
        .Field("offsetToSurf", &HeroCtrl::offsetToSurf)
        .Field("canFly", &HeroCtrl::canFly)
        .Field("flySpeed", &HeroCtrl::flySpeed)
        .Field("flyRotSpeed", &HeroCtrl::flyRotSpeed)
        .Field("flyDrag", &HeroCtrl::flyDrag)
        .Field("canRagdoll", &HeroCtrl::canRagdoll)
        .Field("startRagTime", &HeroCtrl::startRagTime)
        .Field("endRagForce", &HeroCtrl::endRagForce)
        .Field("rootBone", &HeroCtrl::rootBone)
        .Field("useIdleFeetPlacement", &HeroCtrl::useIdleFeetPlacement)
        .Field("mHUD", &HeroCtrl::mHUD)
        .Method("SetWeaponStatus", &HeroCtrl::SetWeaponStatus)
        .Method("NextWeapon", &HeroCtrl::NextWeapon)
        .Method("JustHolster", &HeroCtrl::JustHolster)
        .Method("showSurrikenThrow", &HeroCtrl::showSurrikenThrow)
        .Method("HideArrow", &HeroCtrl::HideArrow)
        .Method("showNextWeapon", &HeroCtrl::showNextWeapon)
        .Method("GotHit", &HeroCtrl::GotHit)
        .Method("showShieldOnPlayer", &HeroCtrl::showShieldOnPlayer)
        .Method("ResetPlayerAllStates", &HeroCtrl::ResetPlayerAllStates);
}

// A new component type of the player needs a line here. The camera types come in through their own
// function, so this one call covers the hero and his camera.
void RegisterPlayerTypes(nb::TypeRegistry& registry) {
    registry.Register<HeroCtrl>();
    registry.Register<PlayerWeapon>();
    registry.Register<DestoryWeapon>();
    registry.Register<ShakeCamera>();
    registry.Register<TrailEffectManager>();
    registry.Register<TargetDummy>();
    RegisterHeroCameraTypes(registry);
}
