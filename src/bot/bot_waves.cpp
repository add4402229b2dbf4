// The bot's plan against a wave of guards (the final challenge and the dungeon challenges):
// the wave, not a ring, wins there. Guards already after the hero are shot as they come, with
// the bow while they are far and with stars once they are close; when two close in at once he
// gives ground to open the distance again, and only a hero with nowhere left to go draws the
// sword. Between comers he picks up arrows and stars the waiting guards cannot see him take,
// and shoots the waiting ones from beyond their sight.
#include <algorithm>
#include <cmath>

#include "bot/level_bot.h"
#include "core/game_constants.h"
#include "enemies/enemy_ai.h"
#include "level/enemy_wave_controller.h"
#include "level/level_loader.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_system.h"
#include "player/hero_ctrl.h"

namespace {

/// Two chasers this close make the hero give ground.
constexpr float kCrowdedAt = 5.0f;
/// A lone chaser this close is backed away from; closer still, or cornered, he gets the sword.
constexpr float kBackOffAt = 2.6f;
/// Ground is given until the nearest chaser is this far: time to turn and shoot.
constexpr float kClearAt = 7.0f;
constexpr float kSwordAt = 1.6f;
/// How far one step of giving ground goes.
constexpr float kGroundStep = 6.0f;
/// Margin kept from a waiting guard's sight on the way to a pickup or a spot.
constexpr float kWaveSightMargin = 2.0f;
constexpr float kSnipeRange = 17.0f;
constexpr float kWavePi = 3.14159265f;

float FlatDistance(const nb::Vec3& a, const nb::Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

bool Chasing(const EnemyAI& g) {
    return g.isStartTracking || g.isAlwaysTracking;
}

/// Whether a straight leg from a to b passes within `r` of `w`.
bool LegPasses(const nb::Vec3& a, const nb::Vec3& b, const nb::Vec3& w, float r) {
    const nb::Vec3 ab = b - a;
    const float len2 = ab.x * ab.x + ab.z * ab.z;
    const float t =
        len2 > 0 ? std::clamp(((w.x - a.x) * ab.x + (w.z - a.z) * ab.z) / len2, 0.0f, 1.0f) : 0.0f;
    return FlatDistance(a + ab * t, w) < r;
}

}  // namespace

EnemyWaveController* LevelBot::Wave() const {
    nb::GameObject* loaderObject = engine_.Find("LevelLoader");
    LevelLoader* loader = loaderObject ? loaderObject->GetComponent<LevelLoader>() : nullptr;
    nb::GameObject* level = loader ? loader->spawnedLevel.Get() : nullptr;
    nb::Transform* root = level ? level->transform().Find("WaveRoot") : nullptr;
    return root ? root->gameObject().GetComponent<EnemyWaveController>() : nullptr;
}

bool LevelBot::WaveLevel() const {
    return (GameConstants::currentLevel == 9 || GameConstants::isDungeonModeActivated) && Wave() != nullptr;
}

bool LevelBot::RouteHidden(const nb::Vec3& to, const std::vector<EnemyAI*>& waiting) {
    std::vector<nb::Vec3> corners;
    if (!nb::NavMeshSystem::Of(engine_.activeScene())
             .CalculatePath(hero_.transform().position(), to, corners) ||
        corners.empty() || nb::Distance(corners.back(), to) > 1.5f)
        return false;
    for (const EnemyAI* g : waiting) {
        const nb::Vec3 w = g->transform().position();
        const float r = g->rangeDistance + kWaveSightMargin;
        for (std::size_t i = 1; i < corners.size(); ++i)
            if (LegPasses(corners[i - 1], corners[i], w, r)) return false;
    }
    return true;
}

nb::Vec3 LevelBot::Lead(const EnemyAI& guard) {
    const nb::Vec3 at = guard.transform().position();
    // The story levels' plans were tuned shooting where the guard stands. (Cheap: this runs
    // every frame of a shot.)
    if (GameConstants::currentLevel != 9 && !GameConstants::isDungeonModeActivated) return at;
    // Measured in game time: an arrow's slow motion slows the guards as much as the arrow.
    const double now = engine_.clock().time;
    Track& t = tracks_[guard.gameObject()];
    if (t.time >= 0 && now - t.time > 1e-4 && now - t.time < 0.5) {
        const nb::Vec3 v = (at - t.at) / static_cast<float>(now - t.time);
        t.velocity = t.velocity * 0.8f + nb::Vec3(v.x, 0, v.z) * 0.2f;
    } else if (t.time < 0 || now - t.time >= 0.5) {
        t.velocity = nb::Vec3(0);
    }
    t.at = at;
    t.time = now;
    // The arrow leaves a second after the tap, creeps while its camera rides along, then flies.
    const float d = FlatDistance(hero_.transform().position(), at);
    const bool arrow = hero_.weaponState == HeroCtrl::WeaponState::Bow;
    const float lead = arrow ? (hero_.isArrowReleased ? 0.6f : 1.3f) + d / 35.0f : 0.3f + d / 25.0f;
    return at + t.velocity * lead;
}

bool LevelBot::DecideWaves() {
    if (mode_ != Mode::Complete || !WaveLevel()) return false;
    EnemyWaveController* wave = Wave();
    if (!wave->isTracking()) {
        // The fly-through still holds the hero: nothing to do until the waves are loose.
        activity_ = "wait for the wave";
        return true;
    }
    const nb::Vec3 p = hero_.transform().position();
    std::vector<EnemyAI*> chasers, waiting;
    for (EnemyAI* g : LivingGuards()) {
        if (!SameFloor(g->transform().position())) continue;
        (Chasing(*g) ? chasers : waiting).push_back(g);
    }
    std::sort(chasers.begin(), chasers.end(), [&](EnemyAI* a, EnemyAI* b) {
        return FlatDistance(p, a->transform().position()) < FlatDistance(p, b->transform().position());
    });
    const float nearest = chasers.empty() ? 1e9f : FlatDistance(p, chasers[0]->transform().position());
    const bool crowded =
        chasers.size() >= 2 && FlatDistance(p, chasers[1]->transform().position()) < kCrowdedAt;
    const bool ranged = hero_.maxArrowContains > 0 || hero_.maxSurrikenContains > 0;
    // Giving ground: away from whoever closes in, clear of the waiting guards' sight.
    const bool givingGround = activity_ == "give ground";
    const bool unarmedOnly = !chasers.empty() && !chasers[0]->hasWeapon && !crowded;
    if (crowded || (!chasers.empty() && ranged && !unarmedOnly &&
                    (nearest < kBackOffAt || (givingGround && nearest < kClearAt)))) {
        const bool cornered = givingGround && stuckFor_ > 0.6f;
        nb::Vec3 away{0};
        for (EnemyAI* g : chasers) {
            const nb::Vec3 d = p - g->transform().position();
            const float len = std::max(0.3f, std::hypot(d.x, d.z));
            if (len < kCrowdedAt + 2) away += nb::Vec3(d.x, 0, d.z) / (len * len);
        }
        float base = std::atan2(away.x, away.z);
        // Out of arrows: give ground toward the nearest pickup when it lies roughly away.
        if (hero_.maxArrowContains == 0) {
            float best = 1e9f;
            const float from = base;
            for (nb::GameObject* o : Children("Pickups")) {
                const nb::Vec3 d = o->transform().position() - p;
                const float toward = std::atan2(d.x, d.z);
                const float off = std::abs(std::remainder(toward - from, 2 * kWavePi));
                if (off < kWavePi * 0.55f && glm::length(d) < best) best = glm::length(d), base = toward;
            }
        }
        bool found = false;
        for (float turn : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f, 90.0f, -90.0f, 120.0f, -120.0f}) {
            if (cornered) break;
            const float a = base + turn * kWavePi / 180.0f;
            const nb::Vec3 to = p + nb::Vec3(std::sin(a), 0, std::cos(a)) * kGroundStep;
            const float len = PathLength(to);
            if (len < 0 || len > kGroundStep * 1.5f) continue;
            bool seen = false;
            for (const EnemyAI* g : waiting)
                seen |= FlatDistance(to, g->transform().position()) < g->rangeDistance + kWaveSightMargin;
            if (seen) continue;
            goalAt_ = to;
            found = true;
            break;
        }
        if (found) {
            kind_ = 6;
            activity_ = "give ground";
            return true;
        }
    }
    if (!chasers.empty()) {
        EnemyAI* c = chasers[0];
        goal_ = &c->gameObject();
        // A lone unarmed guard is met with the sword: the arrows are kept for the armed ones.
        const bool lone = chasers.size() == 1 || FlatDistance(p, chasers[1]->transform().position()) > 12.0f;
        const bool spare = lone && !c->hasWeapon && nearest < 4.0f;
        if (nearest < kSwordAt || !ranged || spare || misses_[c->gameObject()] >= 6) {
            kind_ = 3;
            activity_ = "fight " + c->gameObject().name();
        } else {
            kind_ = 2;
            activity_ = "shoot " + c->gameObject().name();
        }
        return true;
    }
    // Nobody coming: stock up while arrows are short of the guards left, out of sight.
    const int left = static_cast<int>(waiting.size());
    if (hero_.maxArrowContains < left + 2) {
        float best = 1e9f;
        for (nb::GameObject* o : Children("Pickups")) {
            const nb::Vec3 at = o->transform().position();
            const float len = PathLength(at);
            if (len < 0 || len >= best || !RouteHidden(at, waiting)) continue;
            best = len;
            goal_ = o;
            goalAt_ = at;
            kind_ = 1;
            activity_ = "pickup " + o->name();
        }
        if (kind_ == 1) return true;
    }
    // Then the waiting guards, from beyond their sight; stars once the arrows are gone.
    EnemyAI* snipe = nullptr;
    float snipeAt = 1e9f;
    for (EnemyAI* g : waiting) {
        if (g->isArrowAndSurrikenAccepted) continue;
        const nb::Vec3 at = g->transform().position();
        const float d = FlatDistance(p, at);
        const float reach = misses_[g->gameObject()] >= 3 ? 9.0f : kSnipeRange;
        if (d > g->rangeDistance + kWaveSightMargin && d < reach && d < snipeAt && InSight(at))
            snipe = g, snipeAt = d;
    }
    if (snipe && ranged) {
        kind_ = 2;
        goal_ = &snipe->gameObject();
        activity_ = "shoot " + snipe->gameObject().name();
        return true;
    }
    // Otherwise close in on the nearest waiting guard to shooting range, keeping out of sight.
    EnemyAI* next = nullptr;
    float nextAt = 1e9f;
    for (EnemyAI* g : waiting) {
        const float d = FlatDistance(p, g->transform().position());
        if (d < nextAt) next = g, nextAt = d;
    }
    if (!next) {
        activity_ = "idle";
        return true;
    }
    const nb::Vec3 w = next->transform().position();
    const float keep = next->rangeDistance + kWaveSightMargin + 2.0f;
    nb::Vec3 dir = p - w;
    dir.y = 0;
    const float len = std::max(0.01f, glm::length(dir));
    if (!ranged) {
        // Nothing left to throw: the sword.
        kind_ = 3;
        goal_ = &next->gameObject();
        activity_ = "fight " + next->gameObject().name();
        return true;
    }
    // At shooting range with no clear shot (a post, another guard): step round him.
    const float side = len <= keep + 0.5f ? 0.7f : 0.0f;
    const nb::Vec3 u = dir / len;
    goalAt_ = w + nb::Vec3(u.x * std::cos(side) + u.z * std::sin(side), 0,
                           u.z * std::cos(side) - u.x * std::sin(side)) *
                      keep;
    kind_ = 6;
    activity_ = "approach " + next->gameObject().name();
    return true;
}
