/*
 * Turns the hero's arrival at a ring into a level state. checkNextState looks up the current
 * level's Rule, compares its counter with the target where it has one, and branches to completion,
 * hand-over, judging or the objective. Outcomes that end the ring set removed_ and destroy its
 * object, while showing the objective leaves it in place for another entry. Judge keeps its list
 * of guards between entries. The finale routine runs apart from these checks and requests
 * completion itself.
 */
#include "level/ring.h"

#include <algorithm>

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "core/level_end.h"
#include "enemies/enemy_ai.h"
#include "level/play_time.h"
#include "platform/anim/clip_player.h"
#include "player/player_weapon.h"

namespace {

constexpr int kSoundGoalReached = 15;

}  // namespace

// The counter is a pointer to a static of GameConstants, so a rule reads the live value when it is
// dereferenced. ShowObjective rules carry a counter and target too, but never fail the level.
// Level 2 with 3 counted hits misses its target of 4 and goes to Judge; an index without a case,
// such as 9, does nothing.
Ring::Rule Ring::RuleFor(int level) {
    using G = GameConstants;
    switch (level) {
        case 0:
            return {Verdict::Complete};
        case 1:
            return {Verdict::Judge, &G::EnemyDiedByArrowCounter, 2, true};
        case 2:
        case 7:
            return {Verdict::Judge, &G::EnemyDiedByArrowCounter, 4, true};
        case 3:
            return {Verdict::ShowObjective, &G::EnemyDiedCounter, 6};
        case 5:
            return {Verdict::ShowObjective, &G::EnemyDiedCounter, 9};
        case 6:
            return {Verdict::Judge, &G::EnemyDiedBySurrikenCounter, 10, false};
        case 4:
        case 8:
            return {Verdict::HandOver};
        default:
            return {Verdict::Nothing};
    }
}

void Ring::checkNextState(HeroCtrl& /*hero*/, SoundManager& sound) {
    // removed_ keeps a further entry from requesting a second outcome once this ring has given its
    // own.
    if (removed_ || GameConstants::currentGameState != GameConstants::GameState::GamePlay) return;
    const Rule rule = RuleFor(GameConstants::currentLevel);
    switch (rule.verdict) {
        case Verdict::Complete:
            Complete(sound);
            break;
        case Verdict::HandOver:
            HandOver(sound);
            break;
        case Verdict::Judge:
            // Only Judge and ShowObjective may dereference the counter; the other verdicts leave
            // it null.
            if (*rule.counter >= rule.target) {
                Complete(sound);
            } else {
                Judge(rule);
            }
            break;
        case Verdict::ShowObjective:
            if (*rule.counter >= rule.target) {
                Complete(sound);
            } else {
                RequestLevelState(GameConstants::GameState::LevelObjective);
            }
            break;
        case Verdict::Nothing:
            break;
    }
}

void Ring::Complete(SoundManager& sound) {
    sound.PlaySound(kSoundGoalReached);
    RequestLevelState(GameConstants::GameState::LevelCompleted);
    removed_ = true;
    Destroy(&gameObject());
}

void Ring::HandOver(SoundManager& sound) {
    sound.PlaySound(kSoundGoalReached);
    nb::GameObject* next = nextRing.Get();
    if (next == &gameObject()) {
        // A ring that names itself would hand over to nothing: it ends the chain.
        nb::Log::Warning(DescribeComponent(*this) + ": nextRing is the ring itself; it completes the level");
        next = nullptr;
    }
    // Handing over leaves the level state alone, so play goes on towards the next ring. An unset
    // or vanished nextRing makes this one the last.
    if (next) {
        next->SetActive(true);
    } else {
        RequestLevelState(GameConstants::GameState::LevelCompleted);
    }
    removed_ = true;
    Destroy(&gameObject());
}

void Ring::Judge(const Rule& rule) {
    // Both -1 and 0 trigger a count, so a search that found nobody is repeated on the next entry.
    if (totalEnemies <= 0) {
        countedGuards_.clear();
        for (nb::GameObject* guard : engine().FindGameObjectsWithTag("Enemy"))
            countedGuards_.emplace_back(guard);
        totalEnemies = static_cast<std::int32_t>(countedGuards_.size());
    }
    const int needed = rule.target - *rule.counter;
    const int available = HitsStillAvailable(countedGuards_, rule.byArrow);
    // With target 4 and counter 1, 3 hits are needed: guards that can take 2 lose the level,
    // guards that can take 3 bring up the objective.
    if (available < needed) {
        nb::Log::Info(fmt::format("{}: {} more hits needed, the living guards can take {}; the level is lost",
                                  DescribeComponent(*this), needed, available));
        RequestLevelState(GameConstants::GameState::LevelFailed);
        removed_ = true;
        Destroy(&gameObject());
    } else {
        RequestLevelState(GameConstants::GameState::LevelObjective);
    }
}

int Ring::HitsStillAvailable(const std::vector<nb::Ref<nb::GameObject>>& guards, bool byArrow) {
    const PlayerWeapon::Kind& kind =
        PlayerWeapon::KindOf(byArrow ? PlayerWeapon::Weapon::Arrow : PlayerWeapon::Weapon::Surriken);
    int power = kind.power;
    // The boost is a percentage and its gain is cut to a whole number: power 25 with boost 50
    // gains 12 and becomes 37.
    if (GameConstants::boostFactore >= 1)
        power += static_cast<int>(static_cast<float>(GameConstants::boostFactore) / 100.0f *
                                  static_cast<float>(kind.power));
    // Keeps the division below from dividing by zero.
    power = std::max(power, 1);
    int hits = 0;
    for (const auto& ref : guards) {
        const nb::GameObject* guard = ref.Get();
        // A guard destroyed since the count resolves to null and offers no hits.
        if (!guard) continue;
        if (const EnemyAI* ai = guard->GetComponent<EnemyAI>()) {
            if (ai->isDied || ai->isArrowAndSurrikenAccepted) continue;
            // Rounds up, as the last blow may exceed the health left: health 100 at power 37 gives
            // 136 / 37 = 3 hits. A guard not yet marked dead counts for at least one.
            hits += std::max(1, (ai->currentHealth + power - 1) / power);
        } else if (const EnemyHitTarget* target = guard->GetComponent<EnemyHitTarget>()) {
            // Targets without an EnemyAI count for one hit each, whatever the weapon's power.
            if (target->IsAlive() && !target->IsArrowAndSurrikenAccepted()) ++hits;
        }
    }
    return hits;
}

void Ring::setLevelCompleteState() {
    StartRoutine("setLevelCompleteState", LevelCompleteSequence());
}

nb::Routine Ring::LevelCompleteSequence() {
    co_await play_time::Wait(Time(), 2.0f);
    nb::Transform& t = transform();
    if (t.childCount() > 0) {
        if (auto* clips = t.GetChild(0)->gameObject().GetComponent<nb::ClipPlayer>())
            clips->SetEnabled(false);
    }
    // Index 2 needs at least three children. Without them the routine only logs and still
    // completes the level after the second wait.
    if (t.childCount() > 2) {
        t.GetChild(2)->gameObject().SetActive(true);
    } else {
        nb::Log::Warning(DescribeComponent(*this) + ": no celebration (child 2) to show");
    }
    co_await play_time::Wait(Time(), 13.0f);
    RequestLevelState(GameConstants::GameState::LevelCompleted);
}

void Ring::Describe(nb::TypeBuilder<Ring>& t) {
    // Scenes bind to these strings, so renaming one breaks saved references. The guard list and
    // removed_ are not exposed and start fresh.
    t.Field("nextRing", &Ring::nextRing)
        .Field("totalEnemies", &Ring::totalEnemies)
        .Method("setLevelCompleteState", &Ring::setLevelCompleteState);
}
