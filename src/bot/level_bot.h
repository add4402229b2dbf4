#pragma once
// A bot that plays a level as a finger on the touch controls would: it fills only the hero's
// control struct (stick, camera pad, buttons) and reads the world to decide what to do next:
// where the guards, pickups and rings are and the navmesh's path to them. It picks up what
// lies around, shoots the watching captains from beyond their sight, fights the guards in its
// way with the sword and walks into the ring.
#include <string>
#include <vector>

#include "bot/bot_geometry.h"
#include "bot/guard_records.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "player/hero_controls.h"

namespace nb {
class Engine;
class GameObject;
}  // namespace nb
class HeroCtrl;
class EnemyAI;
class EnemyWaveController;

class LevelBot : public HeroControlSource {
  public:
    enum class Mode {
        /// Meets the objective first, then enters the ring.
        Complete,
        /// Runs straight to the ring, fighting only what stands in the way (early entry).
        RushRing,
    };
    LevelBot(nb::Engine& engine, HeroCtrl& hero, Mode mode);
    void Fill(HeroControls& out, float dt) override;

    /// What the bot is doing now, for logs and tests ("ring", "shoot CaptainGuard_1", ...).
    const std::string& activity() const { return activity_; }
    /// The guard being shot or fought, or null.
    nb::GameObject* foe() const { return kind_ == 2 || kind_ == 3 ? goal_.Get() : nullptr; }
    /// Arrows the bot has released and sword strikes it has started.
    int shots() const { return shots_; }
    int strikes() const { return strikes_; }
    /// Pickups the bot has walked into.
    int pickups() const { return pickups_; }
    /// Walls climbed to their top.
    int climbs() const { return climbs_; }

  private:
    struct Target {
        nb::GameObject* object = nullptr;
        EnemyAI* guard = nullptr;
        nb::Vec3 at{0};
    };
    void Decide();
    std::vector<EnemyAI*> LivingGuards() const;
    std::vector<nb::GameObject*> Children(const char* group) const;
    /// A guard whose sight loses the level and who must fall to arrows from afar.
    bool IsArrowTarget(const EnemyAI& guard) const;
    /// Where the goal counts arrow hits: a guard they are to be scored on (bot_goals.cpp).
    bool CountsForArrowGoal(const EnemyAI& guard) const;
    bool SameFloor(const nb::Vec3& p) const;
    /// Nothing solid between the hero's eyes and a guard's chest: an arrow would fly true.
    bool InSight(const nb::Vec3& at) const;
    float PathLength(const nb::Vec3& to);
    /// Below half health.
    bool Hurt() const;
    /// A guard the level's goal still asks the bot to hunt down.
    bool Needed(const EnemyAI& guard) const;
    /// The ground the bot keeps out of on its way: the sight of every watcher but the one it
    /// is after, and with `all`, when rushing or hurt, that of the unaware guards it does not
    /// need.
    std::vector<bot_geo::SightPatch> Patches(bool all) const;
    /// No townsperson stands between the hero and `at`.
    bool LineOfFireClear(const nb::Vec3& at) const;

    void WalkTo(HeroControls& out, const nb::Vec3& goal, float dt);
    void Face(HeroControls& out, const nb::Vec3& point, float maxStep = 6.0f);
    void Shoot(HeroControls& out, EnemyAI& guard);
    void Fight(HeroControls& out, EnemyAI& guard, float dt);
    /// Taps the weapon button until `weapon` (a HeroCtrl::WeaponState) is in hand; true then.
    bool Draw(HeroControls& out, int weapon);
    void Tap(ControlButton& b);
    /// True when the navmesh's way to `to` passes within sight of a guard whose sight loses
    /// the level and who cannot be shot from here.
    bool RouteMeetsWatcher(const nb::Vec3& to);
    /// A "climbWall" whose top is at the height of `to`, or null.
    nb::GameObject* ClimbTowards(const nb::Vec3& to);
    /// Walks to the wall's foot, climbs it and pulls up over its top.
    void Climb(HeroControls& out, nb::GameObject& wall, float dt);
    /// Stars for the guards on heights (tower_plan.h): the climb to the roof beside one, the
    /// walk closer on it, or the step off it once its guard is down. False: nothing to do.
    bool TowerStep(const std::vector<EnemyAI*>& guards);
    /// The priest's shield before the last fights (level_bot_priest.cpp). False: none to get.
    bool BlessingStep();

    // ---- the wave fight (bot_waves.cpp) ----
    /// The spawned level's wave controller, or null.
    EnemyWaveController* Wave() const;
    /// Level 9 or a dungeon challenge with its wave: the wave, not a ring, wins it.
    bool WaveLevel() const;
    /// The wave fight's choice; false where there is no wave to fight and Decide() goes on.
    bool DecideWaves();
    /// The navmesh's way to `to` exists and keeps clear of every waiting guard's sight.
    bool RouteHidden(const nb::Vec3& to, const std::vector<EnemyAI*>& waiting);
    /// Where `guard` will be when a shot released now reaches him, from how he has moved.
    nb::Vec3 Lead(const EnemyAI& guard);

    nb::Engine& engine_;
    HeroCtrl& hero_;
    Mode mode_;
    float clock_ = 0;
    float nextDecision_ = 0;
    float nextTap_ = 0;
    float nextPath_ = 0;
    int kind_ = 0;  // what Decide() chose: 0 idle, 1 walk, 2 shoot, 3 fight, 4 climb, 5 step off,
                    // 6 walk to a spot (waves)
    nb::Ref<nb::GameObject> wall_;
    /// The wall last climbed for a guard on a height: the roof the hero stands on up there.
    nb::Ref<nb::GameObject> roof_;
    /// Height of the level's ground (the start point's).
    float groundY_ = 0;
    int climbStep_ = 0;
    float climbSince_ = 0;
    float lastHeight_ = 0;
    nb::Ref<nb::GameObject> goal_;
    nb::Vec3 goalAt_{0};
    std::vector<nb::Vec3> path_;
    /// The way round the patches to the current walk's goal, and when it is planned again.
    std::vector<nb::Vec3> bends_;
    nb::Vec3 bendsGoal_{1e9f};
    float nextBends_ = 0;
    nb::Vec3 pathGoal_{1e9f};
    nb::Vec3 lastPos_{0};
    float stuckFor_ = 0;
    int lastArrows_ = -1;
    int pickupsSeen_ = -1;
    std::string activity_ = "start";
    int shots_ = 0;
    int strikes_ = 0;
    int pickups_ = 0;
    int climbs_ = 0;
    int lastState_ = -1;
    /// Shots spent on each guard still standing.
    GuardRecords<int> misses_;
    /// The last seen place and speed of each guard shot at in a wave (bot_waves.cpp).
    struct Track {
        nb::Vec3 at{0};
        nb::Vec3 velocity{0};
        double time = -1;
    };
    GuardRecords<Track> tracks_;
    /// The beat of the guard being fought with the sword: when his strike shapes last went live
    /// and how long from one blow to the next (0 until known).
    struct Beat {
        nb::Ref<nb::GameObject> guard;
        bool live = false;
        float rise = -1;
        float period = 0;
    };
    Beat beat_;
};
