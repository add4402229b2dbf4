/*
 * Turns the listed guards on the hero one at a time and asks for the level's completion when none
 * is left alive. The first pass runs at once; each pass recounts the dead, releases at most one
 * guard and starts a timed routine that calls the next. The chain ends at the pass that finds
 * every guard dead or missing.
 */
#include "level/enemy_wave_controller.h"

#include <fmt/format.h>

#include "core/level_end.h"
#include "enemies/enemy_ai.h"
#include "level/play_time.h"

namespace {

constexpr std::int32_t kShortestWait = 3;
/// A guard turned loose strikes from this close.
constexpr float kWaveRange = 3.0f;

}  // namespace

void EnemyWaveController::Start() {
    if (nb::GameObject* civilians = engine().Find("Civillions")) Destroy(civilians);
    std::size_t missing = 0;
    for (const auto& e : enemies)
        if (!e) ++missing;
    if (missing > 0)
        nb::Log::Warning(fmt::format("{}: {} of {} wave guards are missing; they count as dead",
                                     DescribeComponent(*this), missing, enemies.size()));
}

void EnemyWaveController::StartEnemiesTracking() {
    if (started_) return;
    if (enemies.empty()) {
        // Nothing to fight: completing at once would hand out a level nobody played.
        nb::Log::Warning(DescribeComponent(*this) + ": no guards in the wave; it does nothing");
        return;
    }
    started_ = true;
    Pass();
}

void EnemyWaveController::Pass() {
    // Recounted from zero, as a guard who stays dead is met again at every pass.
    enemyDiedCounter = 0;
    bool released = false;
    for (const auto& ref : enemies) {
        EnemyAI* guard = ref.Get();
        if (!guard || guard->isDied) {
            ++enemyDiedCounter;
            continue;
        }
        // Guards already tracking are passed over, and after one release the loop goes on only to
        // finish the count.
        if (released || guard->isAlwaysTracking) continue;
        guard->isAlwaysTracking = true;
        guard->isAlwaysFollowAfterTracking = true;
        guard->rangeDistance = kWaveRange;
        released = true;
    }
    // Shortened before the wait starts: from 10, the first wait is 9 s, then 8, and so on down to
    // 3.
    if (enemyActivationTime > kShortestWait) --enemyActivationTime;
    if (enemyDiedCounter < static_cast<std::int32_t>(enemies.size())) {
        StartRoutine("ResetEnemyAcitvationTime", ResetEnemyAcitvationTime());
    } else {
        RequestLevelState(GameConstants::GameState::LevelCompleted);
    }
}

nb::Routine EnemyWaveController::ResetEnemyAcitvationTime() {
    co_await play_time::Wait(Time(), static_cast<float>(enemyActivationTime));
    Pass();
}

void EnemyWaveController::Describe(nb::TypeBuilder<EnemyWaveController>& t) {
    t.Field("enemies", &EnemyWaveController::enemies)
        .Field("enemyDiedCounter", &EnemyWaveController::enemyDiedCounter)
        .Field("enemyActivationTime", &EnemyWaveController::enemyActivationTime)
        .Method("StartEnemiesTracking", &EnemyWaveController::StartEnemiesTracking);
}
