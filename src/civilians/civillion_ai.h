#pragma once
// A townsperson. Ordinary civilians stroll between way points, stand at each for a random
// while, and every 20 s move on to the next in order; when the hero comes within the trigger
// sphere they scream, cower for 2 s and run on. Any weapon kills them (counted once). A
// prisoner waits in its cell until the door opens, then walks to its exit point and is gone
// once there. The priest prays when the hero first comes near, grants him the shield and
// disappears (if a shield already shows, he only pauses and runs on).
//
// The object carries the tag "Civillion", a box collider (the body), a sphere trigger (the
// sense for the hero), a navigation agent, a clip player and a physics body.
#include <cstdint>

#include "platform/core/core.h"
#include "player/weapon_targets.h"

namespace nb {
class BoxCollider;
class ClipPlayer;
class NavAgent;
class Rigidbody;
class SphereCollider;
}  // namespace nb

class CivillionAI : public nb::Component, public CivilianHitTarget {
    NB_COMPONENT(CivillionAI)

    // ---- Designer settings ------------------------------------------------------------------
    bool isPriest = false;
    /// Chooses the scream (a man's or a woman's voice).
    bool isMale = false;
    bool isPrisoner = false;
    /// Seconds spent at a reached way point; drawn anew in [1, 10] at start.
    float atTargetWaitTime = 1;
    /// Parent whose children, in order, are the way points.
    nb::Ref<nb::GameObject> patrolWayPoints;
    /// A prisoner's cell door (its object carries a CellGate).
    nb::Ref<nb::GameObject> mDoor;
    /// Where a freed prisoner walks to before leaving.
    nb::Ref<nb::GameObject> mExitPoint;
    /// A prisoner's path object (not read).
    nb::Ref<nb::GameObject> exitPath;
    /// The level's HUD; found by the tag "HUD" when unset (templates cannot name it).
    nb::Ref<nb::GameObject> mHUD;
    /// The effect created while the priest prays.
    nb::Ref<nb::GameObject> shieldParticleEffect;

    // ---- Run-time state -----------------------------------------------------------------------
    nb::Ref<nb::NavAgent> nav;
    nb::Ref<nb::ClipPlayer> ani;
    nb::Ref<nb::Rigidbody> reg;
    float waitAtTargetTimer = 0;
    std::int32_t wayPointIndex = -1;
    bool isTrackOnExitPoint = false;
    bool isDied = false;
    bool isTerrified = false;

    // ---- Operations -----------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void OnTriggerEnter(nb::Collider& other) override;
    void OnCollisionEnter(const nb::Collision& collision) override;

    /// Kills the civilian (any hit does); a second call changes nothing.
    void showDiedCivilion() override;
    /// Running (2 m/s, "run") or walking (1 m/s, "walking").
    void WalkOrRun(bool isRun);
    /// Sends the agent to way point wayPointIndex at walking pace.
    void SetNextTarget();
    void InitAgent() { SetNextTarget(); }
    /// The first way point within 10 m, else a random one (never the last).
    int getNearestWayPoint();
    /// One frame of strolling: travelling, or standing out the wait at a way point.
    void Patrol();
    /// One frame of a freed prisoner's walk out: gone once at the exit point.
    void ExitPatrolling();

    /// Every 20 s, the next way point in order (ordinary civilians, for life).
    nb::Routine ResetCivillionPosition();
    /// The reaction to the hero: scream and run, or the priest's prayer and shield.
    nb::Routine showTerrifing(nb::Ref<nb::GameObject> player);

    static void Describe(nb::TypeBuilder<CivillionAI>& t);

  private:
    int WayPointCount() const;
    nb::Vec3 WayPoint(int index) const;
    /// A random way point index, never the last (0 with a single one).
    int RandomWayPoint();
    void RunToNextWayPoint();
    void Play(const std::string& clip);
    bool IsPlayingAny(std::initializer_list<const char*> names) const;
    void FaceTowards(const nb::Vec3& target);
    static void VoiceOver(int id);
    static void Sound(int id);
    void FreePrisoner();
};

/// Makes a bystander cheer at the hero: every 3 s it turns to him and picks "Victory" (about
/// half the time, and always once the level is completed) or "Clapping".
class ChangeCivillionAnimations : public nb::Component {
    NB_COMPONENT(ChangeCivillionAnimations)

    bool isVictory = false;
    /// Seconds between choices.
    float delay = 3;
    /// The hero; found by the tag "Player" when unset (templates cannot name him).
    nb::Ref<nb::GameObject> pPlayer;

    void Start() override;
    nb::Routine ChangeAnimationsRandomly();

    static void Describe(nb::TypeBuilder<ChangeCivillionAnimations>& t);
};

/// Registers the civilians' component types for scene files.
void RegisterCivilianTypes(nb::TypeRegistry& registry);
