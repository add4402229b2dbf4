#include "bot/level_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bot/bot_geometry.h"
#include "bot/sight_detour.h"
#include "bot/tower_plan.h"
#include "civilians/civillion_ai.h"
#include "core/game_constants.h"
#include "enemies/enemy_ai.h"
#include "level/door.h"
#include "level/level_loader.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "player/hero_ctrl.h"

namespace {

/// Degrees the hero turns per unit of look drag in one frame (camera pad speed).
constexpr float kDegreesPerLook = 2.0f;
/// Beyond a captain's sight by this much the bot stops and shoots.
constexpr float kShootMargin = 3.5f;
constexpr float kShootRange = 17.0f;
constexpr float kFightRange = 7.0f;
constexpr float kStrikeReach = 1.6f;
/// A swing starts this long before a guard's next blow (our swing takes about 0.1 s to be under
/// way and lasts about 0.4 s), and his blow lands within this long of his strike shapes going live.
constexpr float kSwingLead = 0.12f;
constexpr float kBlowLands = 0.4f;

using bot_geo::Flat;
using bot_geo::Wrap;
using bot_geo::YawOf;
/// Beyond a guard's sight by this much, a way round him counts as out of it.
constexpr float kSightMargin = 1.0f;
/// Below this share of full health the bot keeps away from guards it does not need.
constexpr float kHurt = 0.5f;
/// Levels won by arrow hits: there every captain is the bow's, and is hunted down.
bool ArrowGoal(int level) {
    return level == 1 || level == 2 || level == 7;
}
/// Levels won by star hits: there every star is for the guards, and the bow stays put.
bool StarGoal(int level) {
    return level == 6;
}
/// Levels won by a number of kills: there every guard is hunted down.
bool KillGoal(int level) {
    return level == 3 || level == 5;
}
/// The ring's count is met: no more guards need hunting down.
bool GoalCountMet(int level) {
    switch (level) {
        case 1:
            return GameConstants::EnemyDiedByArrowCounter >= 2;
        case 2:
        case 7:
            return GameConstants::EnemyDiedByArrowCounter >= 4;
        case 3:
            return GameConstants::EnemyDiedCounter >= 6;
        case 5:
            return GameConstants::EnemyDiedCounter >= 9;
        default:
            return false;
    }
}
bool Unaware(const EnemyAI& g) {
    return !g.isStartTracking && !g.isAlwaysTracking;
}

}  // namespace

LevelBot::LevelBot(nb::Engine& engine, HeroCtrl& hero, Mode mode)
    : engine_(engine), hero_(hero), mode_(mode), groundY_(hero.transform().position().y) {}

void LevelBot::Tap(ControlButton& b) {
    b.down = true;
    b.held = true;
}

std::vector<nb::GameObject*> LevelBot::Children(const char* group) const {
    std::vector<nb::GameObject*> out;
    nb::GameObject* loaderObject = engine_.Find("LevelLoader");
    LevelLoader* loader = loaderObject ? loaderObject->GetComponent<LevelLoader>() : nullptr;
    nb::GameObject* level = loader ? loader->spawnedLevel.Get() : nullptr;
    if (!level) return out;
    for (nb::Transform* g : level->transform().children()) {
        if (g->gameObject().name() != group) continue;
        for (nb::Transform* c : g->children())
            if (c->gameObject().activeInHierarchy() && !c->gameObject().IsPendingDestroy())
                out.push_back(&c->gameObject());
    }
    return out;
}

std::vector<EnemyAI*> LevelBot::LivingGuards() const {
    std::vector<EnemyAI*> out;
    for (nb::GameObject* o : engine_.FindGameObjectsWithTag("Enemy")) {
        if (!o->activeInHierarchy()) continue;
        if (EnemyAI* ai = o->GetComponent<EnemyAI>(); ai && ai->IsAlive()) out.push_back(ai);
    }
    return out;
}

bool LevelBot::IsArrowTarget(const EnemyAI& guard) const {
    if (guard.isLevelFailWhenCaught) return true;
    return ArrowGoal(GameConstants::currentLevel) && CountsForArrowGoal(guard);
}

bool LevelBot::InSight(const nb::Vec3& at) const {
    const nb::Vec3 eye = hero_.transform().position() + nb::Vec3(0, 1.4f, 0);
    return !nb::PhysicsWorld::Of(engine_.activeScene())
                .Linecast(eye, at + nb::Vec3(0, 1.2f, 0), nb::LayerMask::Only(0));
}

bool LevelBot::SameFloor(const nb::Vec3& p) const {
    return std::abs(p.y - hero_.transform().position().y) < 1.6f;
}

float LevelBot::PathLength(const nb::Vec3& to) {
    std::vector<nb::Vec3> corners;
    auto& nav = nb::NavMeshSystem::Of(engine_.activeScene());
    if (!nav.CalculatePath(hero_.transform().position(), to, corners) || corners.empty()) return -1;
    // A path that stops short of its end does not reach it.
    if (nb::Distance(corners.back(), to) > 1.5f) return -1;
    float len = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) len += nb::Distance(corners[i - 1], corners[i]);
    return len;
}

void LevelBot::Decide() {
    const nb::Vec3 p = hero_.transform().position();
    misses_.Prune();
    tracks_.Prune();
    // Already on a wall: finish the climb before anything else.
    if (wall_.Get() && climbStep_ >= 2) {
        kind_ = 4;
        return;
    }
    kind_ = 0;
    goal_ = {};
    if (DecideWaves()) return;
    const auto guards = LivingGuards();
    // A watcher in sight range is shot before anything else; one too close is backed away from.
    EnemyAI* shoot = nullptr;
    EnemyAI* fight = nullptr;
    float shootAt = 1e9f, fightAt = 1e9f;
    bool ringNear = false;
    for (nb::GameObject* r : Children("Rings"))
        ringNear |= Flat(p, r->transform().position()) < 6.0f && SameFloor(r->transform().position());
    for (EnemyAI* g : guards) {
        const nb::Vec3 at = g->transform().position();
        if (!SameFloor(at)) continue;
        const float d = Flat(p, at);
        // An arrow kills outright: any guard without a shield is shot while he is still beyond
        // his sight, and the watchers always are. Close by, the sword does it.
        // Arrows for those still beyond their sight; stars, which fly at once, for those close by.
        // Hurt, the bot shoots rather than trades blows with whoever an arrow can take.
        const bool far = IsArrowTarget(*g) || d > g->rangeDistance + 1.5f || Hurt();
        const bool ranged =
            (far && hero_.maxArrowContains > 0) || (d > 1.8f && hero_.maxSurrikenContains > 0);
        const bool bow = mode_ == Mode::Complete && ranged && !g->isArrowAndSurrikenAccepted;
        // Shots that keep missing (a post, a rail in the way) mean: go closer, then use the sword.
        const int missed = misses_[g->gameObject()];
        // A guard on a tower top cannot be walked up to: stars keep flying at him from the roof.
        const bool aloft = StarGoal(GameConstants::currentLevel) && tower_plan::OnAHeight(*g, groundY_);
        const float reach = aloft ? kShootRange : missed >= 4 ? 0.0f : missed >= 2 ? 6.0f : kShootRange;
        // An unaware guard is not picked a fight with behind a wall, nor, when hurt, at all
        // unless the goal needs him: he may never notice the hero.
        bool leaveAlone = Unaware(*g) && (!InSight(at) || (Hurt() && !Needed(*g)));
        // A rush slips past whoever has not noticed it and fights only a guard at its throat,
        // and none once the ring is a few steps away.
        if (mode_ == Mode::RushRing) leaveAlone |= Unaware(*g) || d > 2.5f || ringNear;
        if (bow && d < reach && InSight(at)) {
            if (d < shootAt) shoot = g, shootAt = d;
        } else if (d < kFightRange && d < fightAt && !leaveAlone) {
            fight = g, fightAt = d;
        }
    }
    // A guard already at the hero's throat comes first.
    if (fight && fightAt < 3.0f) shoot = nullptr;
    if (shoot) {
        kind_ = 2;
        goal_ = &shoot->gameObject();
        activity_ = "shoot " + shoot->gameObject().name();
        return;
    }
    if (fight) {
        kind_ = 3;
        goal_ = &fight->gameObject();
        activity_ = "fight " + fight->gameObject().name();
        return;
    }
    // Then the nearest reachable thing to do: a pickup, a guard still standing, the ring.
    float best = 1e9f;
    const auto considerAt = [&](nb::GameObject* o, const nb::Vec3& at, const char* what) {
        const float len = PathLength(at);
        if (len >= 0 && len < best) {
            best = len;
            goal_ = o;
            goalAt_ = at;
            kind_ = 1;
            activity_ = std::string(what) + " " + o->name();
        }
    };
    const auto consider = [&](nb::GameObject* o, const char* what) {
        considerAt(o, o->transform().position(), what);
    };
    if (mode_ == Mode::Complete) {
        for (nb::GameObject* o : Children("Pickups")) consider(o, "pickup");
        // A locked cell opens to the hero standing at its gate: free whoever is inside.
        for (nb::GameObject* frame : Children("Doors"))
            for (nb::Transform* t : frame->transform().children()) {
                Door* door = t->gameObject().GetComponent<Door>();
                if (door && door->isKeyExist && !door->isGateOpen)
                    considerAt(&t->gameObject(), t->TransformPoint(nb::Vec3(1.5f, 0, -0.9f)), "free");
            }
        // Guards are hunted where the goal counts them; elsewhere only those in the way are fought.
        for (EnemyAI* g : guards)
            if (Needed(*g) && (!IsArrowTarget(*g) || hero_.maxArrowContains > 0))
                consider(&g->gameObject(), "hunt");
    }
    if (!goal_ && mode_ == Mode::Complete && StarGoal(GameConstants::currentLevel) && TowerStep(guards))
        return;
    if (!goal_ && mode_ == Mode::Complete && StarGoal(GameConstants::currentLevel) && BlessingStep()) return;
    if (!goal_)
        for (nb::GameObject* o : Children("Rings")) consider(o, "ring");
    // A goal upstairs that the stairs' watcher would see us reach, or that no way leads to:
    // take a climbing wall of its height.
    std::vector<nb::GameObject*> upstairs;
    if (goal_ && !SameFloor(goal_->transform().position()) &&
        RouteMeetsWatcher(goal_->transform().position()))
        upstairs.push_back(goal_.Get());
    if (!goal_) {
        for (EnemyAI* g : guards)
            if (mode_ == Mode::Complete && IsArrowTarget(*g) && Needed(*g))
                upstairs.push_back(&g->gameObject());
        for (nb::GameObject* o : Children("Rings")) upstairs.push_back(o);
    }
    for (nb::GameObject* up : upstairs) {
        if (SameFloor(up->transform().position())) continue;
        if (nb::GameObject* wall = ClimbTowards(up->transform().position())) {
            if (wall_.Get() != wall) climbStep_ = 0;
            wall_ = wall;
            kind_ = 4;
            activity_ = "climb to " + up->name();
            return;
        }
    }
    if (!goal_) activity_ = "idle";
}

bool LevelBot::Hurt() const {
    return hero_.totalHealth > 0 &&
           static_cast<float>(hero_.currentHealth) < kHurt * static_cast<float>(hero_.totalHealth);
}

bool LevelBot::Needed(const EnemyAI& g) const {
    const int level = GameConstants::currentLevel;
    if (mode_ == Mode::RushRing || GoalCountMet(level)) return false;
    // A shield bearer takes only the sword: fought when he comes, never sought out.
    return (KillGoal(level) && !g.isArrowAndSurrikenAccepted) || (ArrowGoal(level) && IsArrowTarget(g));
}

std::vector<bot_geo::SightPatch> LevelBot::Patches(bool all) const {
    std::vector<bot_geo::SightPatch> out;
    const bool shy = mode_ == Mode::RushRing || Hurt();
    for (EnemyAI* g : LivingGuards()) {
        if (&g->gameObject() == goal_.Get()) continue;
        if (g->isLevelFailWhenCaught || (all && shy && Unaware(*g) && !Needed(*g)))
            out.push_back({g->transform().position(), g->rangeDistance + kSightMargin});
    }
    return out;
}

bool LevelBot::LineOfFireClear(const nb::Vec3& at) const {
    const nb::Vec3 p = hero_.transform().position();
    for (nb::GameObject* o : engine_.FindGameObjectsWithTag("Civillion")) {
        const CivillionAI* c = o->activeInHierarchy() ? o->GetComponent<CivillionAI>() : nullptr;
        if (!c || c->isDied) continue;
        const nb::Vec3 q = o->transform().position();
        if (Flat(p, q) < Flat(p, at) && bot_geo::FlatToSegment(p, at, q) < 0.8f) return false;
    }
    return true;
}

bool LevelBot::RouteMeetsWatcher(const nb::Vec3& to) {
    std::vector<nb::Vec3> corners;
    if (!nb::NavMeshSystem::Of(engine_.activeScene())
             .CalculatePath(hero_.transform().position(), to, corners))
        return false;
    for (EnemyAI* g : LivingGuards()) {
        if (!g->isLevelFailWhenCaught) continue;
        const nb::Vec3 w = g->transform().position();
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const nb::Vec3 a = corners[i - 1], ab = corners[i] - a;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 0 ? std::clamp(glm::dot(w - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            if (nb::Distance(a + ab * t, w) < g->rangeDistance + 1.0f) return true;
        }
    }
    return false;
}

nb::GameObject* LevelBot::ClimbTowards(const nb::Vec3& to) {
    nb::GameObject* best = nullptr;
    float bestLen = 1e9f;
    for (nb::GameObject* o : Children("Climbables")) {
        if (o->name() != "climbWall") continue;
        const nb::Vec3 top = o->transform().position();
        if (std::abs(top.y - to.y) > 1.2f) continue;
        nb::Vec3 foot = top - o->transform().forward() * 0.7f;
        foot.y = hero_.transform().position().y;
        const float len = PathLength(foot);
        if (len >= 0 && len < bestLen) best = o, bestLen = len;
    }
    return best;
}

void LevelBot::Climb(HeroControls& out, nb::GameObject& wall, float dt) {
    const nb::Transform& w = wall.transform();
    nb::Vec3 foot = w.position() - w.forward() * 0.6f;
    const float y = hero_.transform().position().y;
    switch (climbStep_) {
        case 0:  // to the foot, weapons away: a climber needs his hands
            foot.y = y;
            if (!Draw(out, 0)) return;
            if (Flat(hero_.transform().position(), foot) > 0.35f) {
                WalkTo(out, foot, dt);
                out.move.y = std::min(out.move.y, 0.6f);
            } else {
                climbStep_ = 1;
            }
            return;
        case 1: {  // face the wall
            Face(out, hero_.transform().position() + w.forward() * 5.0f, 3.0f);
            const float diff = Wrap(YawOf(w.forward()) - YawOf(hero_.transform().forward()));
            if (std::abs(diff) < 3.0f) {
                // The hands reach up only with the stick pushed toward the wall.
                out.move.y = 1;
                Tap(out.climb);
                climbStep_ = 2;
                climbSince_ = clock_;
                lastHeight_ = y;
            }
            return;
        }
        case 2:  // up the face; the climb ends hanging at the top
            out.move.y = 1;
            if (hero_.baseState != HeroCtrl::BaseState::Climb) {
                // The press found no wall: step back to the foot and try again.
                if (clock_ - climbSince_ > 1.0f) climbStep_ = 0;
                return;
            }
            if (y > lastHeight_ + 0.05f) lastHeight_ = y, climbSince_ = clock_;
            if (clock_ - climbSince_ > 0.8f) climbStep_ = 3, climbSince_ = clock_;
            return;
        case 3:  // let go of the stick, then pull up over the edge
            if (clock_ - climbSince_ > 0.8f) {
                Tap(out.climb);
                climbStep_ = 4;
                climbSince_ = clock_;
            }
            return;
        default:
            if (hero_.baseState != HeroCtrl::BaseState::Climb && clock_ - climbSince_ > 1.0f) {
                ++climbs_;
                climbStep_ = 0;
                wall_ = {};
                kind_ = 0;
                nextDecision_ = 0;
            } else if (clock_ - climbSince_ > 4.0f) {
                climbStep_ = 3;
                climbSince_ = clock_;
            }
            return;
    }
}

void LevelBot::Face(HeroControls& out, const nb::Vec3& point, float maxStep) {
    const nb::Vec3 d = point - hero_.transform().position();
    if (std::hypot(d.x, d.z) < 0.05f) return;
    const float diff = Wrap(YawOf(d) - YawOf(hero_.transform().forward()));
    out.look.x = std::clamp(diff / kDegreesPerLook, -maxStep, maxStep);
    // With the stick let go the camera orbits round a standing hero; a finger resting on the
    // stick keeps the camera behind him, so the drag turns him.
    if (std::abs(diff) > 0.5f) out.move.y = std::max(out.move.y, 0.02f);
}

void LevelBot::WalkTo(HeroControls& out, const nb::Vec3& goal, float dt) {
    const nb::Vec3 p = hero_.transform().position();
    auto& nav = nb::NavMeshSystem::Of(engine_.activeScene());
    // The way bends round the sight of the guards it must not meet.
    if (clock_ >= nextBends_ || nb::Distance(goal, bendsGoal_) > 1.0f) {
        // Round every guard it would rather not meet if it can, else round the watchers.
        std::vector<nb::Vec3> bends = bot_geo::WayRound(nav, p, goal, Patches(true));
        if (bends.empty()) bends = bot_geo::WayRound(nav, p, goal, Patches(false));
        if (bends.empty()) bends = {goal};
        if (std::getenv("NB_BOT_TRACE") && bends.size() > 1 &&
            (bends.size() != bends_.size() || bends[0] != bends_[0]))
            for (const nb::Vec3& b : bends)
                std::printf("bot          way round by (%.1f, %.1f)\n", double(b.x), double(b.z));
        bends_ = std::move(bends);
        bendsGoal_ = goal;
        nextBends_ = clock_ + 1.5f;
    }
    while (bends_.size() > 1 && Flat(bends_.front(), p) < 1.0f) bends_.erase(bends_.begin());
    const nb::Vec3 leg = bends_.empty() ? goal : bends_.front();
    if (clock_ >= nextPath_ || nb::Distance(leg, pathGoal_) > 1.0f) {
        path_.clear();
        if (!nav.CalculatePath(p, leg, path_)) path_ = {p, leg};
        pathGoal_ = leg;
        nextPath_ = clock_ + 0.5f;
    }
    while (path_.size() > 1 && Flat(path_.front(), p) < 0.6f) path_.erase(path_.begin());
    const nb::Vec3 next = path_.empty() ? leg : path_.front();
    Face(out, next);
    const float diff = Wrap(YawOf(next - p) - YawOf(hero_.transform().forward()));
    out.move.y = std::abs(diff) < 45.0f ? 1.0f : 0.25f;
    // Stuck against something the path does not know (a crate's corner, a guard): hop.
    stuckFor_ = Flat(p, lastPos_) < 0.02f ? stuckFor_ + dt : 0;
    if (stuckFor_ > 1.2f) {
        Tap(out.jump);
        stuckFor_ = 0;
    }
}

bool LevelBot::Draw(HeroControls& out, int weapon) {
    const auto want = static_cast<HeroCtrl::WeaponState>(weapon);
    const bool inHand = want == HeroCtrl::WeaponState::None || hero_.baseState == HeroCtrl::BaseState::Combat;
    if (hero_.weaponState == want && inHand && hero_.canDrawHolster) return true;
    if (hero_.canDrawHolster && clock_ >= nextTap_) {
        Tap(out.selectWeapon);
        nextTap_ = clock_ + 0.7f;
    }
    return false;
}

void LevelBot::Shoot(HeroControls& out, EnemyAI& guard) {
    const nb::Vec3 p = hero_.transform().position();
    // Aimed where a walking guard will be when the shot gets there.
    const nb::Vec3 at = Lead(guard);
    // Too close to a watcher: step back out of his sight first.
    if (guard.isLevelFailWhenCaught && Flat(p, at) < guard.rangeDistance + kShootMargin - 1.0f) {
        Face(out, at);
        out.move.y = -1;
        return;
    }
    const bool far = IsArrowTarget(guard) || Flat(p, at) > guard.rangeDistance + 1.5f || Hurt();
    if (hero_.maxArrowContains == 0 || !far || StarGoal(GameConstants::currentLevel)) {
        // Close by, or the quiver empty: stars, thrown bare-handed.
        if (!Draw(out, 0)) return;
        Face(out, at, 2.0f);
        const float aim = Wrap(YawOf(at - p) - YawOf(hero_.transform().forward()));
        if (std::abs(aim) < 1.5f && !hero_.isSurrikenThrow && clock_ >= nextTap_ && LineOfFireClear(at)) {
            Tap(out.throwStar);
            ++shots_;
            ++misses_[guard.gameObject()];
            nextTap_ = clock_ + 0.9f;
        }
        return;
    }
    if (!Draw(out, static_cast<int>(HeroCtrl::WeaponState::Bow))) return;
    Face(out, at, 2.0f);
    const float diff = Wrap(YawOf(at - p) - YawOf(hero_.transform().forward()));
    // Never with a townsperson in the line of fire: he would take the arrow.
    if (std::abs(diff) < 1.5f && !hero_.isArrowReleased && clock_ >= nextTap_ && LineOfFireClear(at)) {
        Tap(out.punch);
        ++shots_;
        ++misses_[guard.gameObject()];  // forgotten once he is gone
        nextTap_ = clock_ + 1.6f;
    }
}

void LevelBot::Fight(HeroControls& out, EnemyAI& guard, float dt) {
    const nb::Vec3 p = hero_.transform().position();
    const nb::Vec3 at = guard.transform().position();
    if (!Draw(out, static_cast<int>(HeroCtrl::WeaponState::Sword))) return;
    if (Flat(p, at) > kStrikeReach) {
        WalkTo(out, at, dt);
        return;
    }
    Face(out, at);
    if (mode_ != Mode::Complete || WaveLevel()) {
        // A rush swings only to win room for its way to the ring, and the wave fight gives ground
        // between its strikes: steady taps.
        if (clock_ >= nextTap_) {
            Tap(out.punch);
            ++strikes_;
            nextTap_ = clock_ + 0.3f;
        }
        out.punch.held = out.punch.held || clock_ < nextTap_ - 0.1f;
        return;
    }
    // His blows come at a steady beat, his strike shapes live for the first half of it. Only a
    // swing of ours under way when his blow lands hurts him (and his blow hurts us all the same),
    // so the swing is timed to his beat once it is known; until then, or when his blow is
    // overdue (he has stopped striking), the bot keeps swinging, holding each combo through.
    bool live = false;
    for (const auto& w : guard.weaponColliders)
        if (const nb::BoxCollider* box = w.Get(); box && box->IsEnabled()) live = true;
    // A guard first seen mid-blow tells nothing of his beat until his next one.
    if (beat_.guard.Get() != &guard.gameObject()) beat_ = Beat{&guard.gameObject(), live};
    if (live && !beat_.live) {
        if (beat_.rise >= 0) beat_.period = clock_ - beat_.rise;
        beat_.rise = clock_;
    } else if (!live && beat_.live && beat_.rise >= 0 && beat_.period <= 0) {
        beat_.period = 2 * (clock_ - beat_.rise);
    }
    beat_.live = live;
    const float untilBlow = beat_.period > 0 ? beat_.rise + beat_.period - clock_ : -1e9f;
    const bool onBeat = untilBlow > -kBlowLands;
    const bool blowDue = untilBlow <= kSwingLead || clock_ - beat_.rise < kBlowLands;
    if (onBeat && !blowDue) return;
    const bool attacking = hero_.st.IsTag("Attack1") || hero_.st.IsTag("Attack2");
    if (!attacking && clock_ >= nextTap_) {
        Tap(out.punch);
        ++strikes_;
        nextTap_ = clock_ + 0.1f;
    }
    out.punch.held = true;
}

void LevelBot::Fill(HeroControls& out, float dt) {
    clock_ += dt;
    if (const int state = static_cast<int>(GameConstants::currentGameState); state != lastState_) {
        if (std::getenv("NB_BOT_TRACE")) std::printf("bot %6.1f s: game state %d\n", double(clock_), state);
        lastState_ = state;
    }
    if (hero_.maxArrowContains > lastArrows_ && lastArrows_ >= 0) ++pickups_;
    lastArrows_ = hero_.maxArrowContains;
    if (GameConstants::currentGameState != GameConstants::GameState::GamePlay) {
        lastPos_ = hero_.transform().position();
        return;
    }
    if (clock_ >= nextDecision_ || (!goal_.Get() && kind_ != 6)) {
        const std::string before = activity_;
        Decide();
        nextDecision_ = clock_ + 0.25f;
        // NB_BOT_TRACE=1 prints each change of plan: what a level designer reads to see where
        // the bot went and what stopped it.
        if (activity_ != before && std::getenv("NB_BOT_TRACE")) {
            const nb::Vec3 p = hero_.transform().position();
            std::printf("bot %6.1f s at (%.1f, %.1f, %.1f) health %d arrows %d: %s\n", double(clock_),
                        double(p.x), double(p.y), double(p.z), static_cast<int>(hero_.currentHealth),
                        hero_.maxArrowContains, activity_.c_str());
        }
    }
    nb::GameObject* goal = goal_.Get();
    EnemyAI* guard = goal ? goal->GetComponent<EnemyAI>() : nullptr;
    if (kind_ == 4 && wall_.Get()) {
        Climb(out, *wall_.Get(), dt);
    } else if (guard && !guard->IsAlive()) {
        nextDecision_ = 0;
    } else if (kind_ == 2 && guard) {
        Shoot(out, *guard);
    } else if (kind_ == 3 && guard) {
        Fight(out, *guard, dt);
    } else if (kind_ == 5) {
        // Straight over the roof's edge: the navmesh ends there and the fall does the rest.
        Face(out, goalAt_);
        out.move.y = 1;
        if (hero_.transform().position().y < groundY_ + 1.0f) {
            kind_ = 0;
            roof_ = {};
            nextDecision_ = 0;
        }
    } else if (kind_ == 6) {
        // Giving ground or closing in on a spot: bow away, it slows the walk.
        if (hero_.weaponState == HeroCtrl::WeaponState::Bow)
            Draw(out, static_cast<int>(HeroCtrl::WeaponState::None));
        WalkTo(out, goalAt_, dt);
    } else if (kind_ == 1 && goal) {
        // Walking with a bow in hand is slow and shoots nothing: put it away for the road.
        if (hero_.weaponState == HeroCtrl::WeaponState::Bow && !guard) {
            Draw(out, static_cast<int>(HeroCtrl::WeaponState::None));
        }
        // A guard being hunted moves: follow him, not where he stood.
        WalkTo(out, guard ? goal->transform().position() : goalAt_, dt);
    }
    lastPos_ = hero_.transform().position();
}
