// The guard's set-up and its frame: detection, the caught-guard check, chasing and patrolling.
#include "enemies/enemy_ai.h"

#include <cmath>

#include <fmt/format.h>

#include "core/game_constants.h"
#include "platform/anim/clip_player.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "player/hero_ctrl.h"

namespace {

constexpr float kWalkSpeed = 1.5f;
constexpr float kRunSpeed = 3.0f;
/// Stopping distances while chasing: a sword reaches farther than a fist.
constexpr float kArmedDistance = 2.5f;
constexpr float kUnarmedDistance = 1.5f;
/// Giving up happens beyond this multiple of rangeDistance.
constexpr float kGiveUpFactor = 1.5f;
constexpr int kVoicePlayerSpotted = 1;
/// A way point counts as on the navigation mesh within this distance of it.
constexpr float kWayPointReach = 1.0f;

}  // namespace

// ---- set-up ------------------------------------------------------------------------------

void EnemyAI::Start() {
    nav = GetComponent<nb::NavAgent>();
    ani = GetComponent<nb::ClipPlayer>();
    reg = GetComponent<nb::Rigidbody>();
    totalHealth = currentHealth;
    startPosition = transform().position();
    if (!ani) nb::Log::Warning(DescribeComponent(*this) + ": guard has no ClipPlayer; it will not animate");
    if (!nav) nb::Log::Warning(DescribeComponent(*this) + ": guard has no NavAgent; it will stand still");
    if (!healthBar) nb::Log::Warning(DescribeComponent(*this) + ": no healthBar template; hits show no bar");
    // Runs before the way points are counted, because it may drop nav and shorten patrolWayPoints.
    // If two of three points are off the mesh, one is left and the guard takes the standing branch
    // below.
    CheckNavigation();

    if (patrolWayPoints.size() >= 2) {
        SetNavEnabled(true);
        if (nav) nav->stoppingDistance = 0;
        isPatrolling = true;
        InitAgent();
    } else {
        SetKinematic(true);
        if (isTalking) {
            Play("talking");
        } else if (isSitting) {
            // An even draw gives sitting01, an odd one sitting02: 7 % 2 + 1 is 2.
            Play("sitting0" + std::to_string(Random().Range(0, 10000) % 2 + 1));
        } else {
            Play("idle");
        }
    }

    // With hitDelayTime 2, d lies between 2 and 3 and the stored wait between 1 and 1.5 s, so
    // guards with the same setting can differ in rhythm.
    const float d = Random().Range(hitDelayTime, 1.5f * hitDelayTime);
    attackingDelayTime = 0.5f * d;

    if (hasWeapon) {
        calculatingDistance = kArmedDistance;
        StartRoutine("HittingToPlayerWithWeapon", HittingToPlayerWithWeapon());
    } else {
        calculatingDistance = kUnarmedDistance;
        StartRoutine("HittingToPlayerWithoutWeapon", HittingToPlayerWithoutWeapon());
    }
    if (nav) nav->stoppingDistance = calculatingDistance;
    for (const auto& w : weapons)
        if (w) w->SetActive(hasWeapon);

    if (!player) {
        if (nb::GameObject* found = engine().FindWithTag("Player")) player = found;
    }
    if (player) mPlayerController = player->GetComponent<HeroCtrl>();
    if (!mPlayerController)
        nb::Log::Warning(DescribeComponent(*this) +
                         ": no player with a HeroCtrl; the guard stays where it is");

    if (isAlwaysTracking) {
        patrolSpeed = kRunSpeed;
        Play("run");
        SetNavEnabled(true);
        if (nav && player) nav->SetDestination(player->transform().position());
    }
    WeaponActivated(false);
}

void EnemyAI::CheckNavigation() {
    if (!nav) return;
    nb::NavMeshSystem& mesh = nb::NavMeshSystem::Of(scene());
    if (!mesh.HasNavMesh()) {
        // Every destination would fail (and log) each frame; without a mesh the guard holds
        // its post and fights where it stands.
        nb::Log::Warning(DescribeComponent(*this) + ": no navigation mesh; the guard stands at its post");
        nav->SetEnabled(false);
        // With nav null, SetNavEnabled(true) cannot wake the agent again, and the emptied list
        // sends Start to its standing branch.
        nav = nullptr;
        patrolWayPoints.clear();
        return;
    }
    const std::size_t before = patrolWayPoints.size();
    // A point passes when the mesh is found within 1 m of it. The position found is not used, so
    // the guard still heads for the point itself.
    std::erase_if(patrolWayPoints, [&](const nb::Ref<nb::GameObject>& point) {
        nb::Vec3 on;
        return !point || !mesh.SamplePosition(point->transform().position(), kWayPointReach, on);
    });
    if (patrolWayPoints.size() != before) {
        nb::Log::Warning(
            fmt::format("{}: {} of {} way points are missing or off the navigation mesh; they are left out",
                        DescribeComponent(*this), before - patrolWayPoints.size(), before));
    }
}

// ---- frame -------------------------------------------------------------------------------

void EnemyAI::Update() {
    if (GameConstants::currentGameState != GameConstants::GameState::GamePlay || isDied) return;
    // DistanceToPlayer and Track use player unchecked and rely on this return.
    if (!mPlayerController) return;

    // Spotting happens once per chase: isStartTracking stays set until GiveUp clears it. The test
    // is strict, so at rangeDistance 3 a hero exactly 3 m away is not yet seen.
    if (!isAlwaysTracking && !isStartTracking && DistanceToPlayer() < rangeDistance) {
        // The hero's target slot is taken only while free, so a second guard does not displace the
        // first.
        if (!mPlayerController->ememyForTarget) mPlayerController->ememyForTarget = &gameObject();
        isPatrolling = false;
        isStartTracking = true;
        isReached = false;
        if (isAlwaysFollowAfterTracking) isAlwaysTracking = true;
        if (nav) nav->stoppingDistance = calculatingDistance;
        VoiceOver(kVoicePlayerSpotted);
        WalkOrRun(true);
    }

    const bool tracking = isStartTracking || isAlwaysTracking;
    if (isLevelFailWhenCaught && tracking) {
        GameConstants::isTrackedByEnemy = true;
        // One capture per guard: a copy per frame would set LevelFailed again and again.
        if (!isLevelFailStarted) {
            isLevelFailStarted = true;
            StartRoutine("showLevelFailed", showLevelFailed());
        }
    }

    if (PlayerIsDead()) return;
    if (tracking) {
        Track();
    } else if (isPatrolling) {
        Patrol();
    }
}

// While isReached is false the agent is sent to the hero's current position each frame; on arrival
// the guard stands with the agent off. At rangeDistance 3 a standing guard holds its place up to 3
// m, chases again beyond that and gives up beyond 4.5 m.
void EnemyAI::Track() {
    const float distance = DistanceToPlayer();
    const nb::Vec3 target = player->transform().position();
    FaceTowards(target);
    const bool mayGiveUp = !isAlwaysTracking && distance > kGiveUpFactor * rangeDistance;

    if (isReached) {
        if (mayGiveUp) {
            GiveUp();
            return;
        }
        // Clearing the flag lets the next frame's chasing branch switch the agent back on,
        // provided idle is playing now.
        if (distance > rangeDistance) isReached = false;
    } else {
        SetNavEnabled(true);
        SetKinematic(false);
        if (mayGiveUp) {
            GiveUp();
            return;
        }
        // Falling through means arrival, no agent, or a destination the agent refused; in all
        // three cases the guard stands.
        if (nav && nav->SetDestination(target) && nav->remainingDistance() > nav->stoppingDistance) {
            if (!IsPlayingAny({"run", "walking"})) WalkOrRun(true);
            isReached = false;
            return;
        }
    }

    // Arrived at the player: stand and let the strike loop swing.
    if ((ani && ani->IsPlaying("idle")) || isReached) return;
    isReached = true;
    Play("idle");
    SetNavEnabled(false);
    SetKinematic(true);
}

// Starts a patrol even for a guard that had none: without way points PatrolTarget yields
// startPosition, so it walks back to its post. Clearing isStartTracking lets Update spot the hero
// again.
void EnemyAI::GiveUp() {
    isPatrolling = true;
    isStartTracking = false;
    isReached = false;
    if (nav) nav->stoppingDistance = calculatingDistance;
    InitAgent();
}

void EnemyAI::Patrol() {
    SetNavEnabled(true);
    FaceTowards(PatrolTarget());
    if (nav && nav->remainingDistance() > nav->stoppingDistance) {
        SetKinematic(false);
        if (!IsPlayingAny({"run", "walking"})) WalkOrRun(false);
        return;
    }
    if (ani && !ani->IsPlaying("idle")) {
        Play("idle");
        SetNavEnabled(false);
        SetKinematic(true);
    }
    // The timer adds up frame time while the guard stands and returns to zero for the next stop.
    // At atTargetWaitTime 3 the guard leaves on the first frame past 3 s; without
    // isDelayedRequired it moves on in the arrival frame.
    if (isDelayedRequired) {
        waitAtTargetTimer += Time().deltaTime;
        if (waitAtTargetTimer <= atTargetWaitTime) return;
        waitAtTargetTimer = 0;
    }
    // The remainder closes the loop: with three points, index 2 is followed by 3 % 3 = 0. The
    // empty check avoids a remainder by zero for a guard that went back to its post.
    if (!patrolWayPoints.empty())
        wayPointIndex = (wayPointIndex + 1) % static_cast<std::int32_t>(patrolWayPoints.size());
    SetNextTarget();
}

// WalkOrRun comes last because it settles the pace: after a chase patrolSpeed is still 3 when it
// is copied to the agent, and that call lowers both to 1.5.
void EnemyAI::InitAgent() {
    if (nav) nav->speed = patrolSpeed;
    SetNextTarget();
    WalkOrRun(false);
}

void EnemyAI::SetNextTarget() {
    SetNavEnabled(true);
    if (nav) nav->SetDestination(PatrolTarget());
}

// The agent is enabled before SetKinematic, which looks at its state; in the reverse order the
// body could stay simulated while the agent drives it.
void EnemyAI::WalkOrRun(bool isRun) {
    SetNavEnabled(true);
    SetKinematic(false);
    patrolSpeed = isRun ? kRunSpeed : kWalkSpeed;
    Play(isRun ? "run" : "walking");
    if (nav) nav->speed = patrolSpeed;
}

// ---- helpers -----------------------------------------------------------------------------

nb::Vec3 EnemyAI::PatrolTarget() const {
    if (patrolWayPoints.empty()) return startPosition;
    const auto index = static_cast<std::size_t>(wayPointIndex) % patrolWayPoints.size();
    const nb::GameObject* point = patrolWayPoints[index].Get();
    // A lost way point holds the guard at its post rather than abandoning its frame.
    return point ? point->transform().position() : startPosition;
}

void EnemyAI::FaceTowards(const nb::Vec3& target) {
    nb::Vec3 d = target - transform().position();
    // Height is dropped so that the guard does not tilt towards a target above or below it.
    d.y = 0;
    // Within 1 mm horizontally (0.001 squared is 1e-6) there is no usable direction, and
    // normalising a zero vector would give an invalid rotation.
    if (glm::dot(d, d) < 1e-6f) return;
    transform().SetRotation(nb::LookRotation(glm::normalize(d)));
}

void EnemyAI::SetKinematic(bool kinematic) {
    // While the agent drives the guard the body follows it kinematically: a simulated body
    // and the agent would fight over the position and the guard would drift off its path.
    // A kinematic body still pushes the hero and reports every contact.
    if (reg) reg->SetIsKinematic(kinematic || (nav && nav->IsEnabled()));
}

// Acts only on a real change, since Track and Patrol repeat the request frame after frame.
void EnemyAI::SetNavEnabled(bool enabled) {
    if (nav && nav->IsEnabled() != enabled) nav->SetEnabled(enabled);
}

bool EnemyAI::IsPlayingAny(std::initializer_list<const char*> names) const {
    if (!ani) return false;
    for (const char* n : names)
        if (ani->IsPlaying(n)) return true;
    return false;
}

void EnemyAI::Play(const std::string& clip) {
    if (ani) ani->Play(clip);
}

// A missing controller counts as a dead hero, which stops the guard instead of reading through
// null.
bool EnemyAI::PlayerIsDead() const {
    const HeroCtrl* hero = mPlayerController.Get();
    return !hero || hero->isDied;
}

// Measured in full 3D, so height counts: a hero 3 m away and 4 m up is at 5 m. Needs a non-null
// player.
float EnemyAI::DistanceToPlayer() const {
    return glm::distance(player->transform().position(), transform().position());
}

// ---- registration ----------------------------------------------------------------------------

void EnemyAI::Describe(nb::TypeBuilder<EnemyAI>& t) {
    // Lists designer settings and callable operations by name; run-time state such as nav,
    // totalHealth and startPosition is left out because Start fills it in.
    t.Field("isAlwaysTracking", &EnemyAI::isAlwaysTracking)
        .Field("isAlwaysFollowAfterTracking", &EnemyAI::isAlwaysFollowAfterTracking)
        .Field("hasWeapon", &EnemyAI::hasWeapon)
        .Field("isLevelFailWhenCaught", &EnemyAI::isLevelFailWhenCaught)
        .Field("isDelayedRequired", &EnemyAI::isDelayedRequired)
        .Field("isArrowAndSurrikenAccepted", &EnemyAI::isArrowAndSurrikenAccepted)
        .Field("isTalking", &EnemyAI::isTalking)
        .Field("isSitting", &EnemyAI::isSitting)
        .Field("patrolSpeed", &EnemyAI::patrolSpeed)
        .Field("atTargetWaitTime", &EnemyAI::atTargetWaitTime)
        .Field("rangeDistance", &EnemyAI::rangeDistance)
        .Field("hitDelayTime", &EnemyAI::hitDelayTime)
        .Field("currentHealth", &EnemyAI::currentHealth)
        .Field("patrolWayPoints", &EnemyAI::patrolWayPoints)
        .Field("player", &EnemyAI::player)
        .Field("bloodParticle", &EnemyAI::bloodParticle)
        .Field("healthBar", &EnemyAI::healthBar)
        .Field("weapons", &EnemyAI::weapons)
        .Field("weaponColliders", &EnemyAI::weaponColliders)
        .Method("showDeathAnimation", &EnemyAI::showDeathAnimation)
        .Method("WeaponActivated", &EnemyAI::WeaponActivated)
        .Method("WalkOrRun", &EnemyAI::WalkOrRun)
        .Method("InitAgent", &EnemyAI::InitAgent)
        .Method("SetNextTarget", &EnemyAI::SetNextTarget)
        .Method("Track", &EnemyAI::Track)
        .Method("Patrol", &EnemyAI::Patrol);
}

void RegisterEnemyTypes(nb::TypeRegistry& registry) {
    registry.Register<EnemyAI>();
}
