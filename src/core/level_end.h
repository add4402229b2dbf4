#pragma once
// How the level's writers (the hero's death, guards, waves, rings) ask for the end of a
// level. Only a level in play can end, so the first end state wins: a level that has failed
// cannot be completed afterwards (and save an unlock), nor a completed one fail.
#include "core/game_constants.h"

/// Sets `state` (LevelCompleted, LevelFailed or LevelObjective) if the level is in play.
/// Returns whether it was set.
bool RequestLevelState(GameConstants::GameState state);
