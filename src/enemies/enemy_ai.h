#pragma once
// A guard. It stands (idle, talking or sitting) or patrols a loop of way points; once the
// player comes within rangeDistance it locks on, runs at him with its navigation agent and
// strikes at a steady rhythm, kicking and either punching or swinging its sword. It gives up
// beyond 1.5 x the range unless told to track for good. Hits arrive through GotHit: a melee
// blow may be parried, the first hit puts a health bar over the guard, and at zero health it
// dies with one of five deaths and drops its map icon and objective indicator. A caught guard
// (isLevelFailWhenCaught) loses the level the moment it tracks the player.
//
// Per-frame work happens only while the game state is GamePlay. The scene provides the clip
// player, navigation agent, physics body and box collider on the guard's object, and strike
// shapes tagged "Weapon" (enabled only around a strike) among its children.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "player/weapon_targets.h"

class HeroCtrl;

namespace nb {
class BoxCollider;
class ClipPlayer;
class NavAgent;
class Rigidbody;
}  // namespace nb

class EnemyAI : public nb::Component, public EnemyHitTarget {
    NB_COMPONENT(EnemyAI)

    // ---- Designer settings ------------------------------------------------------------------
    /// Chases the player for good; also set at run time (hits, landed blows, waves, capture).
    bool isAlwaysTracking = false;
    /// Once the guard spots the player it never gives up.
    bool isAlwaysFollowAfterTracking = false;
    /// Armed: sword blows and a larger stopping distance.
    bool hasWeapon = false;
    /// The level is lost as soon as this guard tracks the player.
    bool isLevelFailWhenCaught = false;
    /// Wait atTargetWaitTime at each way point.
    bool isDelayedRequired = false;
    /// Carries a shield against arrows and stars (the weapons refuse such hits).
    bool isArrowAndSurrikenAccepted = false;
    /// A standing guard plays "talking".
    bool isTalking = false;
    /// A standing guard plays a sitting clip.
    bool isSitting = false;
    /// Navigation speed: 1.5 walking, 3 running.
    float patrolSpeed = 3;
    float atTargetWaitTime = 3;
    /// Detection range in metres; the guard gives up beyond 1.5 x this.
    float rangeDistance = 3;
    /// Base of the strike rhythm, seconds.
    float hitDelayTime = 2;
    /// Health; its value at set-up becomes totalHealth.
    std::int32_t currentHealth = 100;
    /// The patrol loop; fewer than two entries make a standing guard (one entry is its post).
    std::vector<nb::Ref<nb::GameObject>> patrolWayPoints;
    /// The player; found by the tag "Player" when unset.
    nb::Ref<nb::GameObject> player;
    /// Blood effect created on each hit.
    nb::Ref<nb::GameObject> bloodParticle;
    /// Health-bar template, put on the guard at its first hit; from then on its child 0 (the
    /// bar that is scaled).
    nb::Ref<nb::GameObject> healthBar;
    /// Shown on an armed guard, hidden on an unarmed one.
    std::vector<nb::Ref<nb::GameObject>> weapons;
    /// The guard's striking shapes, enabled only around a strike.
    std::vector<nb::Ref<nb::BoxCollider>> weaponColliders;

    // ---- Run-time state -----------------------------------------------------------------------
    nb::Ref<nb::NavAgent> nav;
    nb::Ref<nb::ClipPlayer> ani;
    nb::Ref<nb::Rigidbody> reg;
    nb::Ref<HeroCtrl> mPlayerController;
    std::int32_t totalHealth = 0;
    /// Stopping distance while chasing: 2.5 armed, 1.5 unarmed.
    float calculatingDistance = 1.5f;
    /// The strike rhythm's wait D, drawn once at set-up.
    float attackingDelayTime = 1;
    float waitAtTargetTimer = 0;
    std::int32_t wayPointIndex = 0;
    bool isPatrolling = false;
    bool isStartTracking = false;
    /// Within stopping distance of the player (standing and striking).
    bool isReached = false;
    bool isDied = false;
    /// While true the guard does not strike (nothing sets it).
    bool isGotHit = false;
    bool isHealthBarAttached = false;
    /// Where the guard stood at set-up: the post a guard without way points returns to.
    nb::Vec3 startPosition{0, 0, 0};
    /// The capture sequence has been started (it runs once).
    bool isLevelFailStarted = false;
    /// The current blow has landed: each shape of a guard touches the hero on its own, and a
    /// blow must hurt him once, not once per fist, foot and blade.
    bool isBlowLanded = false;

    // ---- Operations -----------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const nb::Collision& collision) override;

    /// A hit of `healthReduce`; `isDefend`: the blow may be parried; `isArrow`: it came from an
    /// arrow (never parried, makes the arrow sound).
    void GotHit(int healthReduce, bool isDefend, bool isArrow) override;
    bool IsArrowAndSurrikenAccepted() const override { return isArrowAndSurrikenAccepted; }
    bool IsAlive() const override { return !isDied; }

    /// Plays one of the five deaths and starts the shut-down (the argument is not used).
    void showDeathAnimation(bool pIsLegHit);
    /// Enables or disables every striking shape.
    void WeaponActivated(bool isActivated);
    /// Walking (1.5 m/s, "walking") or running (3 m/s, "run") with the agent on.
    void WalkOrRun(bool isRun);
    /// Speed, next target and walking pace of a patrol.
    void InitAgent();
    /// Heads for the current way point (or the post of a guard without way points).
    void SetNextTarget();
    /// One frame of chasing the player.
    void Track();
    /// One frame of the patrol loop.
    void Patrol();

    /// The strike loops (they repeat for the guard's life; idle unless it stands at the player).
    nb::Routine HittingToPlayerWithWeapon();
    nb::Routine HittingToPlayerWithoutWeapon();
    /// Stops the body and the agent 1.2 s after death.
    nb::Routine DisableNavigation();
    /// The capture: every guard tracks, slow motion for 0.5 s of game time, then the level fails.
    nb::Routine showLevelFailed();

    static void Describe(nb::TypeBuilder<EnemyAI>& t);

  private:
    nb::Routine StrikeLoop(bool armed);
    /// Drops the agent without a navigation mesh, and way points that are lost or off it
    /// (one log line each way).
    void CheckNavigation();
    /// Turns about the vertical axis to face `target`.
    void FaceTowards(const nb::Vec3& target);
    /// The current patrol target: way point wayPointIndex, or the post.
    nb::Vec3 PatrolTarget() const;
    void GiveUp();
    void SetKinematic(bool kinematic);
    void SetNavEnabled(bool enabled);
    bool IsPlayingAny(std::initializer_list<const char*> names) const;
    void Play(const std::string& clip);
    bool PlayerIsDead() const;
    float DistanceToPlayer() const;
    static void VoiceOver(int id);
    static void Sound(int id);
};

/// Registers the guards' component types for scene files.
void RegisterEnemyTypes(nb::TypeRegistry& registry);
