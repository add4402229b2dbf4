#pragma once
// The ninja as a player character: touch-control input, the ground check, the choice of
// movement mode, the animator's blend parameters, root motion, and his health, ammunition and
// weapons. Everything else that wants something of the player reads or calls this component.
//
// Movement is animation-driven: the stick feeds the animator, and the animator's root motion
// (scaled by moveSpeed) moves the body. Jumps, wall runs and the special modes set the body's
// velocity themselves. Exactly one mode handler runs per frame of play, chosen by baseState;
// a mode whose animator controller is not assigned is never entered.
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/core.h"
#include "platform/physics/physics_types.h"
#include "player/hero_controls.h"

class HeroCamera;
class HeroHud;

namespace nb {
class CapsuleCollider;
class Collider;
class MeshRenderer;
class Rigidbody;
class TouchStick;
}  // namespace nb

class HeroCtrl : public nb::Component {
    NB_COMPONENT(HeroCtrl)

    /// The movement mode the frame step dispatches on.
    enum class BaseState : std::int32_t { Base = 0, Climb = 1, Swim = 2, Fly = 3, Combat = 4, PhysX = 5 };
    /// The weapon in the hero's hands.
    enum class WeaponState : std::int32_t { None = 0, Sword = 1, Bow = 2, Rifle = 3, Pistol = 4 };
    /// The kind of climbing in progress; None: no climbable surface found.
    enum class ClimbState : std::int32_t {
        Climb = 0,
        Top = 1,
        Corner = 2,
        Wall = 3,
        Area = 4,
        Edge = 5,
        None = 6
    };

    /// The weapon models on the hero's rig (all set in the scene; rifle and pistol may stay empty,
    /// which makes the weapon cycle skip them). `surrikens` is the thrown-star template.
    struct Weapons {
        nb::Ref<nb::GameObject> sword_Hand;
        nb::Ref<nb::GameObject> sword_Holster;
        nb::Ref<nb::GameObject> bow_Hand;
        nb::Ref<nb::GameObject> bow_Holster;
        nb::Ref<nb::GameObject> bow_Quiver;
        nb::Ref<nb::GameObject> bow_Arrow;
        nb::Ref<nb::GameObject> rifle_Hand;
        nb::Ref<nb::GameObject> rifle_Holster;
        nb::Ref<nb::GameObject> pistol_Hand;
        nb::Ref<nb::GameObject> pistol_Holster;
        nb::Ref<nb::GameObject> surrikens;

        static void Describe(nb::TypeBuilder<Weapons>& t);
    };

    /// One animator controller per mode; entering a mode swaps to its controller.
    struct AnimControllers {
        nb::Asset<nb::AnimatorController> baseC;
        nb::Asset<nb::AnimatorController> climb;
        nb::Asset<nb::AnimatorController> swim;
        nb::Asset<nb::AnimatorController> fly;

        static void Describe(nb::TypeBuilder<AnimControllers>& t);
    };

    // ---- Health and ammunition (the HUD shows them) ------------------------------------------
    int maxArrowContains = 5;
    int maxSurrikenContains = 5;
    int currentHealth = 100;
    /// Full health; set to currentHealth at set-up.
    int totalHealth = 0;
    bool isDied = false;

    // ---- Movement settings ----------------------------------------------------------------------
    nb::LayerMask groundLayers = nb::LayerMask::Everything();
    nb::LayerMask wallRunLayers = nb::LayerMask::Everything();
    /// Look input may turn the hero; the camera rig clears it while orbiting.
    bool canRotate = true;
    float rotSpeed = 90;
    /// Body drag restored on leaving water and after flight.
    float baseDrag = 0;
    float animSpeed = 1.0f;
    /// Multiplier on the animation's root-motion displacement.
    float moveSpeed = 1.15f;
    bool canJump = true;
    /// Upward speed of a jump, m/s.
    float jumpHeight = 4;
    /// Length of the ground-check ray.
    float groundedDistance = 2;
    /// Damping time of the animator's blend parameters, seconds.
    float setFloatDampTime = 0.15f;
    bool canEvade = true;
    /// Window for the second tap of a double tap, seconds.
    float doubleTapSpeed = 0.3f;
    /// Toggled by the wall-run cool-down.
    bool canWallRun = true;

    // ---- Evasion watches ------------------------------------------------------------------------
    bool isDoubleTap = false;
    bool is2Fwd = false;
    bool is2Back = false;
    bool is2Left = false;
    bool is2Right = false;

    // ---- Targeting (written by the guards, read by the camera) ----------------------------------
    /// The guard that has spotted the hero, if any.
    nb::Ref<nb::GameObject> ememyForTarget;
    bool isEnemyLocateHim = false;

    // ---- Mode and weapons ----------------------------------------------------------------------
    BaseState baseState = BaseState::Base;
    WeaponState weaponState = WeaponState::None;
    Weapons weapons;
    /// Template of a fired arrow.
    nb::Ref<nb::GameObject> Arrow;
    /// Where fired arrows appear; its child 0 is the bow's aim marker.
    nb::Ref<nb::Transform> ArrowPosition;
    /// Where thrown stars appear.
    nb::Ref<nb::Transform> surrikenHandPosition;
    bool canNextWeapon = true;
    /// False while a draw or holster swap runs.
    bool canDrawHolster = true;
    /// Sword and scabbard templates by sword skin.
    std::vector<nb::Ref<nb::GameObject>> swords;
    std::vector<nb::Ref<nb::GameObject>> swordCovers;
    bool isSurrikenThrow = false;
    bool isArrowReleased = false;
    bool isGotHit = false;
    nb::Ref<nb::GameObject> bloodParticle;
    nb::Ref<nb::GameObject> shieldParticle;
    nb::Ref<nb::GameObject> shieldIndicator;
    /// The live shield bubble, if any.
    nb::Ref<nb::GameObject> shield;
    /// The navigation agent's pause after a jump.
    nb::Wait jumpDelay{1.2f};
    /// The hit-reaction recovery.
    nb::Wait delayGotHit{2.0f};

    // ---- Components and ground (run time) --------------------------------------------------
    nb::Ref<nb::Animator> a;
    /// The hero's own object.
    nb::Ref<nb::Transform> hero;
    nb::Ref<nb::Rigidbody> rb;
    nb::Ref<nb::CapsuleCollider> col;
    bool grounded = false;
    /// This frame's ground-check hit (valid while `grounded`).
    nb::RaycastHit groundHit;
    /// Layer 0's state as last taken by a mode handler.
    nb::AnimatorStateInfo st;
    AnimControllers animCtrl;

    // ---- Input, refreshed every frame of play ---------------------------------------------------
    /// This frame's controls from the one control source (filled in every game state; the
    /// flags below take them only in frames of play). The camera rig reads it too.
    HeroControls controls;
    /// Stick, -1..1 each (v: forward positive).
    float h = 0;
    float v = 0;
    /// Look-turn input; left at 0, since the camera's yaw already steers the hero's facing.
    float mX = 0;
    bool doJumpDown = false;
    bool doAtk1Down = false;
    bool doAtk1 = false;
    bool doAtk2Down = false;
    bool doAtk2 = false;
    bool doCombat = false;
    bool doClimb = false;
    bool doWalk = false;
    bool doThrow = false;
    /// Camera toggle pressed; cleared by the after-frame step.
    bool changeCamState = false;
    // Requests of further moves; no default binding raises them (a script or bot may).
    bool doFwd = false;
    bool doBack = false;
    bool doLeft = false;
    bool doRight = false;
    bool doNextWeapon = false;
    bool doFly = false;
    bool doSprint = false;
    bool doSneak = false;
    bool doLShift = false;
    bool doDance1 = false;
    bool doDance2 = false;
    bool doDance3 = false;
    bool doPullLever = false;
    bool doPushButton = false;

    // ---- Climbing ---------------------------------------------------------------------------
    bool canClimb = true;
    nb::LayerMask climbLayers = nb::LayerMask::Only(9);
    float climbSpeed = 0.7f;
    float climbCheckRadius = 0.4f;
    float climbCheckDistance = 3;
    float climbOffsetToWall = 0.2f;
    float heightOffsetToEdge = 2.12f;
    float smoothDistanceSpeed = 2;
    float cornerSideOffset = 0.4f;
    ClimbState climbState = ClimbState::None;
    /// The climbable object in use.
    nb::Ref<nb::Transform> curT;
    nb::Vec3 nextPoint{0, 0, 0};
    nb::Quat rot{1, 0, 0, 0};
    float cacheDist = 0;
    bool reset = false;
    bool isTop = false;
    bool isOverhang = false;
    bool jumpOffNext = false;
    float cornerReach = 0.4f;
    bool climbUp = false;
    bool climbLong = false;
    bool isClimb = false;

    // ---- Swimming ---------------------------------------------------------------------------
    bool canSwim = true;
    float swimSpeed = 2.5f;
    float diveRotSpeed = 1.0f;
    float waterDrag = 1.4f;
    float offsetToSurf = 1.6f;
    nb::Vec3 liftVector{0, 0, 0};
    /// The object tagged "MainCamera".
    nb::Ref<nb::Transform> cam;
    /// World height of the water surface.
    float distY = 0;
    float curAngle = 0;

    // ---- Flying -----------------------------------------------------------------------------
    bool canFly = true;
    float flySpeed = 7.5f;
    float flyRotSpeed = 1.0f;
    float flyDrag = 1.4f;
    /// Seconds airborne or waiting to land (the landing gate).
    float groundTime = 0;

    // ---- Ragdoll ----------------------------------------------------------------------------
    /// Every object of the hero's hierarchy, the hero included.
    std::vector<nb::Ref<nb::Transform>> bones;
    bool canRagdoll = true;
    float startRagTime = 0.4f;
    float endRagForce = 0.1f;
    bool startRagdoll = false;
    bool endRagdoll = false;
    /// The skeleton's hip bone.
    nb::Ref<nb::Transform> rootBone;

    // ---- Inverse kinematics -------------------------------------------------------------------
    bool useIdleFeetPlacement = true;

    // ---- Links and restart --------------------------------------------------------------------
    /// The HUD's movement stick, taken from the HUD at set-up.
    nb::Ref<nb::TouchStick> leftStick;
    /// The HUD object (scene, or the object tagged "HUD"); reached through its HeroHud.
    nb::Ref<nb::GameObject> mHUD;
    /// The hero's local position at set-up; a revival puts him back there.
    nb::Vec3 startingPosition{0, 0, 0};

    // ---- Fields that carry no behaviour -------------------------------------------------------
    bool isReadyToFight = false;
    bool isWalking = false;
    bool isRunning = false;
    bool isIdle = true;
    float vv = 0;
    float hh = 0;
    bool ignoreFirstTimeFlag = false;

    // ---- Queries ----------------------------------------------------------------------------
    /// This frame's ground check.
    bool Grounded() const { return grounded; }
    int getTotalHealth() const { return totalHealth; }
    /// The HUD this hero reports to, or null.
    HeroHud* getHUD() const;

    /// Replaces the source of the hero's controls (the touch controls from set-up on); the
    /// hero owns it. Set before the first frame to drive him from a script or a bot.
    void SetControlSource(std::unique_ptr<HeroControlSource> source);
    /// While set (a cut scene plays) the hero reads no controls at all, keys included.
    bool controlsHeld = false;

    // ---- Engine hooks ---------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void OnAnimatorMove() override;
    void LateUpdate() override;
    /// The melee rule: while attacking, a touching guard's strike shape deals its hit to him.
    void OnCollisionEnter(const nb::Collision& collision) override;

    // ---- Mode handlers, called only by the frame step's dispatch ----------------------------
    void _Base();
    void _Climb();
    void _Swim();
    void _Fly();
    void _Combat();
    void _PhysX();

    // ---- Base-mode helpers, shared with the armed handler ------------------------------------
    /// Wall detector for vaults (every grounded frame).
    void WallGround();
    /// Wall runner (every airborne frame).
    void WallRun();
    nb::Routine WallRunCoolDown(float sec);
    /// Keeps the navigation agent off for jumpDelay after a jump start.
    nb::Routine NavControllerInJump();
    nb::Routine DoubleTap(float tapSpeed, float coolDown);
    nb::Routine DoubleForward(float dTapSpeed, float coolDown);
    nb::Routine DoubleBack(float dTapSpeed, float coolDown);
    nb::Routine DoubleLeft(float dTapSpeed, float coolDown);
    nb::Routine DoubleRight(float dTapSpeed, float coolDown);

    // ---- Weapons ------------------------------------------------------------------------------
    /// Puts the chosen sword skin in place and hides every weapon of an unarmed hero (set-up).
    void SetWeaponStatus();
    /// Advances weaponState and shows the matching holstered weapon.
    void NextWeapon();
    /// Swaps the visibility of two meshes after `sec`; canDrawHolster is false meanwhile.
    nb::Routine DrawHolster(float sec, nb::Ref<nb::MeshRenderer> on, nb::Ref<nb::MeshRenderer> off);
    /// Puts away whatever weapon is drawn (weaponState and baseState are the caller's).
    nb::Routine JustHolster();
    /// The star throw: the star leaves the hand 0.3 s after the press.
    nb::Routine showSurrikenThrow();
    /// The bow shot: the nocked arrow shows, then the arrow flies 1.0 s after the press.
    nb::Routine HideArrow();
    /// After putting a weapon away: hides the HUD's buttons and draws the next weapon `delay`
    /// seconds later (once any slow holster has finished), if the hero is still in the base mode.
    nb::Routine showNextWeapon(float delay);

    // ---- Other modes' entry points --------------------------------------------------------------
    /// Looks for a climbable surface ahead and sets climbState.
    void CheckClimb();
    /// Hands the body over to the ragdoll.
    void StartRagdoll();
    /// Tilts the swimming or flying body toward the camera's view (after the pose).
    void DiveRotation(float turnSpeed);
    /// A hit from a guard's weapon.
    void GotHit(int hittingAmount);
    /// Grants the priest's protective shield.
    void showShieldOnPlayer();

    // ---- Climbing steps (hero_climb.cpp) ----------------------------------------------------
    /// Moves from the search position onto the climbable object (sub-states Climb and Area).
    void ClimbTo();
    /// Climbs over the top of a ledge that allows it (sub-state Top).
    void PullUp();
    /// Climbs a wall face up or down (sub-state Wall).
    void WallClimb();
    /// Hangs from a ledge: shimmies, rounds corners, lets go at the ends (sub-state Edge).
    void EdgeClimb();
    /// Rounds a corner onto the ledge the shimmy found (sub-state Corner).
    void CornerLerp(float speed);
    /// Keeps `dist` at `desiredDist`, moving along the hero's own `positive` or `negative` axis.
    void MatchP(float dist, float desiredDist, nb::Vec3 positive, nb::Vec3 negative);
    /// Ends the climb and hands the hero back to the base mode.
    void ExitClimb();

    // ---- Swimming and the ragdoll (hero_swim.cpp, hero_ragdoll.cpp) -----------------------
    /// Buoyancy: eases the body's velocity toward `liftVec` below the floating depth, against it
    /// above.
    void Floating(float distToSurf, nb::Vec3 liftVec);
    /// Ends the ragdoll and plays stand-up variant `s`.
    void EndRagdoll(int s);
    /// Turns the hero (yaw only) along the hip bone's right axis (f > 0) or against it (f < 0).
    void MainRotationRagDoll(float f);
    /// Seconds the ragdoll's hip has lain still; a hero resting off the ground gets up after
    /// ragdollRestDelay of it.
    float ragdollRestTime = 0;
    float ragdollRestDelay = 1.0f;

    // ---- Inverse kinematics (hero_ik.cpp) ------------------------------------------------------
    void OnAnimatorIK(int layer) override;
    /// Layer 1: puts both feet on uneven ground while standing still.
    void FeetPlacementIK();
    /// The ground under both feet as last cast. A hero standing still casts again only when
    /// he moves or turns, or after kFeetRecast seconds (something may have slid under a foot).
    struct FeetGround {
        nb::Vec3 from{};
        nb::Vec3 side{};
        double castAt = -1;
        bool found = false;
        nb::RaycastHit left, right;
    };
    static constexpr double kFeetRecast = 0.2;
    FeetGround feetGround;
    /// Layer 2: head and chest look where the camera looks while armed.
    void AimLookIK();

    // ---- Trigger volumes and pickups (hero_triggers.cpp) ----------------------------------
    void OnTriggerEnter(nb::Collider& other) override;
    void OnTriggerExit(nb::Collider& other) override;

    // ---- Damage, shield and revival (hero_damage.cpp) ------------------------------------------
    /// The death that follows the last hit: sound, a still body, one of two death animations.
    void Died();
    /// The hit recovery: isGotHit stays true for delayGotHit, then the attack bools clear.
    nb::Routine DeActiveActions();
    /// The shield's course: the bubble shows after 2 s and everything ends after Shield_Time.
    nb::Routine showShieldEffectOnPlayer();
    /// Brings a dead hero back at startingPosition (health is not refilled here).
    void ResetPlayerAllStates();
    /// The revival's tail: "isRealive" clears after 3 s.
    nb::Routine offAliveStatus();

    static void Describe(nb::TypeBuilder<HeroCtrl>& t);

  private:
    /// One double-tap direction watch: `watching` is its flag, `request` the direction's
    /// request, `evadeBool` the animator bool it raises on a second tap.
    nb::Routine DirectionWatch(bool HeroCtrl::*watching, bool HeroCtrl::*request, std::string_view evadeBool,
                               float dTapSpeed, float coolDown);
    /// Whether the hero has a working animator this frame.
    bool HasAnimator() const;
    /// Asks the control source for this frame's controls.
    void PollControls();
    /// Takes this frame's controls into the input flags (frames of play only).
    void ReadInput();
    void GroundCheck();
    /// Animator parameter writes that tolerate a missing animator.
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    /// Velocity of the body (zero without one).
    nb::Vec3 Velocity() const;
    void SetVelocity(const nb::Vec3& velocity);
    bool IsKinematic() const;
    bool InTransition() const;
    /// The renderer on a weapon object, or none.
    static nb::Ref<nb::MeshRenderer> RendererOf(const nb::Ref<nb::GameObject>& object);
    static void ShowRenderer(const nb::Ref<nb::GameObject>& object, bool visible);
    /// The sword cover (scabbard): the parent object of sword_Holster.
    nb::GameObject* SwordCover() const;
    void SetSwordColliderEnabled(bool enabled);
    /// Starts or stops the sword's trail ribbon (if the sword has one).
    void SetSwordTrail(bool on);
    void PlaySound(int id);
    /// The weapon-select step of the base mode: the next weapon, drawn.
    void DrawNextWeapon();
    /// Sets the gait bool `param` and clears the other gaits (null: clears them all).
    void SetGait(const char* param);
    /// The walk, sprint and sneak toggles; `byTag` tests the gait's state tag instead of its name.
    void GaitToggles(bool byTag);
    /// "CanLand" bookkeeping on the ground and in the air.
    void LandingGate(float dt);
    void AirTime(float dt);
    /// Clears the evasion bools once an evasion plays.
    void ClearEvasion();
    void ClearWallRuns();
    /// Whether the ragdoll has limb bodies joined to the skeleton; logs once when it has not.
    bool RagdollRigReady();
    /// Set once a rig without jointed limbs was reported, so the fall stays animated quietly.
    bool ragdollRigMissing_ = false;

    std::unique_ptr<HeroControlSource> controlSource_;
};

template <>
struct nb::EnumNames<HeroCtrl::BaseState> {
    static std::vector<std::pair<std::string_view, HeroCtrl::BaseState>> Get();
};
template <>
struct nb::EnumNames<HeroCtrl::WeaponState> {
    static std::vector<std::pair<std::string_view, HeroCtrl::WeaponState>> Get();
};
template <>
struct nb::EnumNames<HeroCtrl::ClimbState> {
    static std::vector<std::pair<std::string_view, HeroCtrl::ClimbState>> Get();
};

/// Registers the player's component types for scene files.
void RegisterPlayerTypes(nb::TypeRegistry& registry);
