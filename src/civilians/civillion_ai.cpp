// The townsperson's set-up, frame, strolling, fright, the prisoner's walk out, the priest's
// blessing, and death.
#include "civilians/civillion_ai.h"

#include <algorithm>
#include <string>

#include "audio/sound_manager.h"
#include "civilians/cell_gate.h"
#include "core/game_constants.h"
#include "core/play_time.h"
#include "platform/anim/clip_player.h"
#include "platform/assets/instantiate.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "player/hero_ctrl.h"
#include "player/player_weapon.h"

namespace {

constexpr float kWalkSpeed = 1.0f;
constexpr float kRunSpeed = 2.0f;
constexpr float kNearWayPoint = 10.0f;
constexpr float kStrollStoppingDistance = 1.0f;
constexpr float kCycleTime = 20.0f;
constexpr float kFrightTime = 2.0f;
constexpr float kPrayerTime = 2.0f;
/// The prayer effect rises from the priest's hands.
constexpr float kPrayerEffectHeight = 0.656f;
/// A freed prisoner is out once this close to the end of his way.
constexpr float kExitReach = 0.3f;
/// An exit point counts as on the navigation mesh within this distance of it.
constexpr float kExitOnMesh = 1.0f;
constexpr int kVoiceScreamMale = 7;
constexpr int kVoiceScreamFemale = 6;
constexpr int kSoundDeathCry = 13;

}  // namespace

// ---- set-up ------------------------------------------------------------------------------

void CivillionAI::Start() {
    // These references may stay null, so later code tests each before use and a civilian lacking a
    // part still runs the rest.
    nav = GetComponent<nb::NavAgent>();
    ani = GetComponent<nb::ClipPlayer>();
    reg = GetComponent<nb::Rigidbody>();
    if (!mHUD) {
        if (nb::GameObject* hud = engine().FindWithTag("HUD")) mHUD = hud;
    }
    if (!ani)
        nb::Log::Warning(DescribeComponent(*this) + ": civilian has no ClipPlayer; it will not animate");
    // Clearing nav as well as disabling the agent matters: every later movement call is guarded by
    // nav, so the null alone switches travel off.
    if (nav && !nb::NavMeshSystem::Of(scene()).HasNavMesh()) {
        nb::Log::Warning(DescribeComponent(*this) + ": no navigation mesh; the civilian stands where it is");
        nav->SetEnabled(false);
        nav = nullptr;
    }
    // The agent carries the body; a falling, pushed body would fight it.
    if (reg) reg->SetIsKinematic(true);
    // The warp comes before the first SetDestination below, so the path starts from where the
    // object really stands.
    if (nav) nav->Warp(transform().position());

    if (isPrisoner) {
        Play("idle");
        // With no stopping distance of its own, the freed prisoner's arrival is decided by
        // kExitReach in ExitPatrolling.
        if (nav) nav->stoppingDistance = 0;
        if (!mDoor || !mDoor->GetComponent<CellGate>())
            nb::Log::Warning(DescribeComponent(*this) +
                             ": prisoner without a cell door; he stays in his cell");
    } else {
        if (WayPointCount() == 0) {
            nb::Log::Warning(DescribeComponent(*this) + ": no way points; the civilian stands where it is");
            Play("idle");
        } else {
            wayPointIndex = getNearestWayPoint();
            SetNextTarget();
        }
        if (nav) nav->stoppingDistance = kStrollStoppingDistance;
        StartRoutine("ResetCivillionPosition", ResetCivillionPosition());
    }
    // Replaces any value set in the scene, so neighbours do not leave their way points in step.
    atTargetWaitTime = Random().Range(1.0f, 10.0f);
}

int CivillionAI::WayPointCount() const {
    return patrolWayPoints ? patrolWayPoints->transform().childCount() : 0;
}

// Needs patrolWayPoints set and an index from 0 to WayPointCount() - 1; nothing is checked here,
// so callers test the count first.
nb::Vec3 CivillionAI::WayPoint(int index) const {
    return patrolWayPoints->transform().GetChild(index)->position();
}

int CivillionAI::RandomWayPoint() {
    // The last way point is left to the 20 s cycle and to flight.
    const int count = WayPointCount();
    // The upper bound is exclusive: 5 way points give 0 to 3, and 2 give 0 every time.
    return count <= 1 ? 0 : Random().Range(0, count - 1);
}

int CivillionAI::getNearestWayPoint() {
    // Measured on the ground plane: the agent stands on the navigation mesh, a few
    // centimetres off the ground the way points were set on.
    const nb::Vec3 here = transform().position();
    // Order decides, not distance: with point 0 at 9 m and point 1 at 2 m, 0 is returned because
    // it is the first within 10 m. When none is that near, the random choice is returned and
    // wayPointIndex is left for the caller to set.
    for (int i = 0; i < WayPointCount(); ++i) {
        const nb::Vec3 d = WayPoint(i) - here;
        if (glm::length(nb::Vec2(d.x, d.z)) <= kNearWayPoint) {
            wayPointIndex = i;
            return i;
        }
    }
    return RandomWayPoint();
}

// ---- moving ------------------------------------------------------------------------------

void CivillionAI::SetNextTarget() {
    const int count = WayPointCount();
    if (count == 0) return;
    // Brings the initial -1 to 0 and pulls an index past the end back to the last child, which
    // keeps WayPoint's precondition.
    wayPointIndex = std::clamp(wayPointIndex, 0, count - 1);
    if (nav) nav->SetDestination(WayPoint(wayPointIndex));
    WalkOrRun(false);
}

void CivillionAI::WalkOrRun(bool isRun) {
    if (nav) nav->speed = isRun ? kRunSpeed : kWalkSpeed;
    if (ani) ani->CrossFade(isRun ? "run" : "walking");
}

void CivillionAI::RunToNextWayPoint() {
    const int count = WayPointCount();
    if (count == 0) {
        Play("idle");
        return;
    }
    // Wraps round, so of 4 points index 3 is followed by 0. This step can reach the last point,
    // which the random draw leaves out.
    wayPointIndex = (wayPointIndex + 1) % count;
    SetNextTarget();
    // Must follow SetNextTarget, which sets walking speed and clip itself and would undo the run.
    WalkOrRun(true);
}

void CivillionAI::Update() {
    // Death and any game state other than GamePlay stop the decisions made here, but not the
    // routines, which check isDied for themselves after their waits.
    if (isDied || GameConstants::currentGameState != GameConstants::GameState::GamePlay) return;
    if (!isPrisoner) {
        Patrol();
    } else if (!isTrackOnExitPoint) {
        // The gate is polled each frame until it opens. FreePrisoner then sets isTrackOnExitPoint,
        // which moves later frames to ExitPatrolling for good.
        const CellGate* gate = mDoor ? mDoor->GetComponent<CellGate>() : nullptr;
        if (gate && gate->IsGateOpen()) FreePrisoner();
    } else {
        ExitPatrolling();
    }
}

void CivillionAI::Patrol() {
    if (WayPointCount() == 0) return;
    // Still travelling. Without an agent this never returns, so the civilian counts as arrived and
    // the waiting below goes on.
    if (wayPointIndex != -1 && nav && nav->remainingDistance() > nav->stoppingDistance) return;
    // At the way point. A cowering civilian keeps cowering until its fright is over.
    if (!isTerrified && ani && !ani->IsPlaying("idle")) {
        ani->CrossFade("idle");
        // The zero speed lasts until WalkOrRun sets a new one, so every departure has to go
        // through it, as SetNextTarget does.
        if (nav) nav->speed = 0;
    }
    waitAtTargetTimer += Time().deltaTime;
    // The timer adds up frame times only while standing at a point. With a wait of 4 s he leaves
    // on the first frame that takes the sum above 4; the draw may name the same point again.
    if (waitAtTargetTimer > atTargetWaitTime) {
        waitAtTargetTimer = 0;
        wayPointIndex = RandomWayPoint();
        SetNextTarget();
    }
}

void CivillionAI::FreePrisoner() {
    // Set before anything can fail, so that the release is tried only once.
    isTrackOnExitPoint = true;
    if (!mExitPoint || !nav) {
        nb::Log::Warning(DescribeComponent(*this) +
                         ": freed prisoner has no exit point or agent; he leaves at once");
        Destroy(&gameObject());
        return;
    }
    // He walks out through the open gate; the exit is only where he leaves the level.
    nb::Vec3 onMesh;
    const nb::Vec3 exit = mExitPoint->transform().position();
    // Sampling only tests that the mesh lies within 1 m of the exit; onMesh is not used, and the
    // agent is sent to the exit itself. If either call fails he is removed at once, as he would
    // otherwise have no way to finish.
    if (!nb::NavMeshSystem::Of(scene()).SamplePosition(exit, kExitOnMesh, onMesh) ||
        !nav->SetDestination(exit)) {
        nb::Log::Warning(DescribeComponent(*this) +
                         ": exit point off the navigation mesh; the prisoner leaves at once");
        Destroy(&gameObject());
        return;
    }
    // A partial path is accepted: he goes as far as it leads and is removed there.
    if (nav->pathPartial())
        nb::Log::Warning(
            DescribeComponent(*this) +
            ": exit point out of reach; the prisoner leaves from the nearest place he can reach");
    WalkOrRun(true);
}

void CivillionAI::ExitPatrolling() {
    // Start gave prisoners a stopping distance of 0, so the limit is max(0, 0.3) = 0.3 m. A larger
    // stopping distance would win, because the agent would halt before coming within 0.3 m.
    if (!nav || nav->remainingDistance() <= std::max(nav->stoppingDistance, kExitReach))
        Destroy(&gameObject());
}

nb::Routine CivillionAI::ResetCivillionPosition() {
    for (;;) {
        co_await play_time::Wait(Time(), kCycleTime);
        if (isDied) co_return;
        // The priest's prayer is not cut short by the stroll.
        if (isPriest && isTerrified) continue;
        const int count = WayPointCount();
        if (count == 0) continue;
        wayPointIndex = (wayPointIndex + 1) % count;
        SetNextTarget();
        WalkOrRun(false);
    }
}

// ---- the hero comes near -------------------------------------------------------------------

void CivillionAI::OnTriggerEnter(nb::Collider& other) {
    // isTerrified allows one reaction at a time: entering again during it starts nothing. A
    // frightened civilian clears it and can be scared again, while a priest who prays never does.
    if (isDied || isTerrified || !other.gameObject().CompareTag("Player")) return;
    isTerrified = true;
    StartRoutine("showTerrifing", showTerrifing(&other.gameObject()));
}

nb::Routine CivillionAI::showTerrifing(nb::Ref<nb::GameObject> player) {
    // Speed 0 holds him in place without dropping his destination.
    if (nav) nav->speed = 0;
    // The shield is looked at once, on entry. A priest who finds it showing takes the civilian's
    // path without scream or cowering clip and can still pray at a later meeting.
    if (!isPriest || GameConstants::isShieldVisible) {
        if (!isPriest) {
            Play("terrified");
            VoiceOver(isMale ? kVoiceScreamMale : kVoiceScreamFemale);
        }
        co_await play_time::Wait(Time(), kFrightTime);
        if (isDied) co_return;
        RunToNextWayPoint();
        isTerrified = false;
        co_return;
    }
    Play("dua");
    if (shieldParticleEffect) {
        // The effect is given 4 s, the length of the whole prayer: 2 s before the shield and 2 s
        // after it.
        if (nb::GameObject* effect =
                nb::Instantiate(*shieldParticleEffect,
                                transform().position() + nb::Vec3{0, kPrayerEffectHeight, 0}, nb::kIdentity))
            Destroy(effect, 2 * kPrayerTime);
    }
    if (player) FaceTowards(player->transform().position());
    co_await play_time::Wait(Time(), kPrayerTime);
    // A priest killed in the first 2 s grants nothing. After the shield there is no such check, so
    // his object is removed at 4 s, dead or alive.
    if (isDied) co_return;
    // The player is looked up again through the Ref because he may have gone during the wait.
    HeroCtrl* hero = player ? player->GetComponent<HeroCtrl>() : nullptr;
    if (hero) {
        hero->showShieldOnPlayer();
    } else {
        nb::Log::Warning(DescribeComponent(*this) + ": the player has no HeroCtrl; no shield is granted");
    }
    co_await play_time::Wait(Time(), kPrayerTime);
    Destroy(&gameObject());
}

// ---- hits and death ------------------------------------------------------------------------

void CivillionAI::OnCollisionEnter(const nb::Collision& collision) {
    nb::GameObject* other = collision.gameObject;
    if (!other) return;
    // Handles his own blow: it counts only while a fighting clip plays and the touching collider
    // on his side is tagged "Weapon".
    if (other->CompareTag("Player") &&
        IsPlayingAny({"punch01", "punch02", "kicking01", "kicking02", "sword01", "sword02"})) {
        for (const nb::ContactPoint& point : collision.contacts) {
            nb::Collider* own = point.thisCollider;
            if (!own || !own->CompareTag("Weapon")) continue;
            if (PlayerWeapon* weapon = own->gameObject().GetComponent<PlayerWeapon>())
                weapon->WeaponAttack(other);
            // Ends at the first weapon contact, so one collision lands at most one blow however
            // many points touch.
            break;
        }
    }
    if (other->CompareTag("Weapon")) {
        // Fetched before the object is handed to Destroy. A weapon object without this component
        // is removed too, but does no harm.
        PlayerWeapon* weapon = other->GetComponent<PlayerWeapon>();
        Destroy(other);
        if (weapon) weapon->WeaponAttack(&gameObject());
    }
}

void CivillionAI::showDiedCivilion() {
    // Keeps CivillionDiedCounter at one per civilian when several hits land.
    if (isDied) return;
    ++GameConstants::CivillionDiedCounter;
    isDied = true;
    if (nav) {
        nav->Stop();
        nav->ResetPath();
    }
    // With body and sense switched off, the corpse neither blocks anyone nor notices the hero.
    if (auto* body = GetComponent<nb::BoxCollider>()) body->SetEnabled(false);
    if (auto* sense = GetComponent<nb::SphereCollider>()) sense->SetEnabled(false);
    // The remainder picks one of five clips: a draw of 7 gives 7 % 5 + 1 = 3, so "death03".
    Play("death0" + std::to_string(Random().Range(0, 10000) % 5 + 1));
    Sound(kSoundDeathCry);
    if (reg) reg->SetIsKinematic(true);
    nb::Log::Info("Died:" + gameObject().name());
}

// ---- helpers -------------------------------------------------------------------------------

void CivillionAI::Play(const std::string& clip) {
    if (ani) ani->CrossFade(clip);
}

bool CivillionAI::IsPlayingAny(std::initializer_list<const char*> names) const {
    // Without a clip player no fighting clip can be playing, so his own blows never count.
    if (!ani) return false;
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return ani->IsPlaying(n); });
}

void CivillionAI::FaceTowards(const nb::Vec3& target) {
    nb::Vec3 d = target - transform().position();
    // Dropping the height difference keeps him upright when the target stands higher or lower.
    d.y = 0;
    if (glm::length(d) > 1e-3f) transform().SetForward(glm::normalize(d));
}

void CivillionAI::VoiceOver(int id) {
    if (SoundManager* sound = SoundManager::soundInitializer) sound->PlayVoiceOverSound(id);
}

void CivillionAI::Sound(int id) {
    if (SoundManager* sound = SoundManager::soundInitializer) sound->PlaySound(id);
}

void CivillionAI::Describe(nb::TypeBuilder<CivillionAI>& t) {
    // Lists the designer settings and callable operations; run-time state such as nav, the timer
    // and the flags is left out. The quoted names are separate from the members, so renaming a
    // member does not change them.
    t.Field("isPriest", &CivillionAI::isPriest)
        .Field("isMale", &CivillionAI::isMale)
        .Field("isPrisoner", &CivillionAI::isPrisoner)
        .Field("atTargetWaitTime", &CivillionAI::atTargetWaitTime)
        .Field("patrolWayPoints", &CivillionAI::patrolWayPoints)
        .Field("mDoor", &CivillionAI::mDoor)
        .Field("mExitPoint", &CivillionAI::mExitPoint)
        .Field("exitPath", &CivillionAI::exitPath)
        .Field("mHUD", &CivillionAI::mHUD)
        .Field("shieldParticleEffect", &CivillionAI::shieldParticleEffect)
        .Method("showDiedCivilion", &CivillionAI::showDiedCivilion)
        .Method("WalkOrRun", &CivillionAI::WalkOrRun)
        .Method("SetNextTarget", &CivillionAI::SetNextTarget)
        .Method("InitAgent", &CivillionAI::InitAgent);
}

void RegisterCivilianTypes(nb::TypeRegistry& registry) {
    registry.Register<CivillionAI>();
    registry.Register<ChangeCivillionAnimations>();
}
