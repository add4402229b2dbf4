#pragma once
// A level's goal marker. When the hero walks in, it weighs the level's objective against the
// kill counters: the level completes, the objective is shown again, or the level fails when
// the guards still alive can no longer give the hits the objective needs. In chained levels a
// ring hands over to the next one and only the last completes.
#include <cstdint>
#include <vector>

#include "core/game_constants.h"
#include "platform/core/core.h"
#include "player/level_triggers.h"

class Ring : public nb::Component, public RingTrigger {
    NB_COMPONENT(Ring)

    /// The ring that follows this one in a chain (it waits inactive); unset: the last ring.
    nb::Ref<nb::GameObject> nextRing;
    /// The "Enemy" objects of the level, counted at the first early entry (-1: not yet).
    std::int32_t totalEnemies = -1;

    /// Judges the objective of GameConstants::currentLevel (only while the level is in play).
    void checkNextState(HeroCtrl& hero, SoundManager& sound) override;
    /// The ring's own finale, bound in scenes: after 2 s the visual stops and the celebration
    /// (child 2) shows; 13 s later the level is completed.
    void setLevelCompleteState();

    /// What the goal check decides for the level being played, from the counters alone.
    enum class Verdict { Complete, HandOver, Judge, ShowObjective, Nothing };
    struct Rule {
        Verdict verdict = Verdict::Nothing;
        /// For Complete-or-Judge rules: the counter and the hits it needs.
        int* counter = nullptr;
        int target = 0;
        /// The weapon whose counted hits the counter records (arrow or star).
        bool byArrow = false;
    };
    /// The rule of a story level (dungeon challenges play level 0's).
    static Rule RuleFor(int level);

    /// Counted hits of the given kind that the guards among `guards` can still take: a living
    /// guard without a shield takes one per blow until its health is gone.
    static int HitsStillAvailable(const std::vector<nb::Ref<nb::GameObject>>& guards, bool byArrow);

    static void Describe(nb::TypeBuilder<Ring>& t);

  private:
    void Complete(SoundManager& sound);
    void HandOver(SoundManager& sound);
    void Judge(const Rule& rule);
    nb::Routine LevelCompleteSequence();

    /// The guards counted at the first early entry; the judge weighs what they can still take.
    std::vector<nb::Ref<nb::GameObject>> countedGuards_;
    bool removed_ = false;
};
