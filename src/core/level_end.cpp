/*
 * Writes the shared phase only from GamePlay, so a paused level also refuses.
 */
#include "core/level_end.h"

bool RequestLevelState(GameConstants::GameState state) {
    if (GameConstants::currentGameState != GameConstants::GameState::GamePlay) return false;
    GameConstants::currentGameState = state;
    return true;
}
