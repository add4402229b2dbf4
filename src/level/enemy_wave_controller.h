#pragma once
// Waves of guards: one guard of the list is turned loose (it chases the hero for good) at
// each pass, the passes come at a shrinking interval, and the level is completed once every
// guard of the list is dead. The level's camera cut scene starts it in the final challenge
// and the dungeon challenges, which have no civilians: the "Civillions" group goes at start.
#include <cstdint>
#include <vector>

#include "platform/core/core.h"

class EnemyAI;

class EnemyWaveController : public nb::Component {
    NB_COMPONENT(EnemyWaveController)

    /// The guards in the order they are let loose.
    std::vector<nb::Ref<EnemyAI>> enemies;
    /// Dead guards of the list, recounted at every pass.
    std::int32_t enemyDiedCounter = 0;
    /// Seconds until the next pass; one less after each pass, down to 3.
    std::int32_t enemyActivationTime = 10;

    void Start() override;

    /// Begins the passes (later calls while they run are ignored).
    void StartEnemiesTracking();
    /// The timed repeat: waits enemyActivationTime seconds, then runs the next pass.
    nb::Routine ResetEnemyAcitvationTime();

    /// Whether the passes have begun.
    bool isTracking() const { return started_; }

    static void Describe(nb::TypeBuilder<EnemyWaveController>& t);

  private:
    void Pass();
    bool started_ = false;
};
