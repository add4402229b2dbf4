#pragma once
// Puts the game's shared state the menus and the level flow read back to its launch values,
// for fixtures that start the game afresh in one process.
#include "core/game_constants.h"

namespace nb::test {

inline void ResetGameConstants() {
    using GC = GameConstants;
    GC::currentGameState = GC::GameState::GamePlay;
    GC::currentLevel = 0;
    GC::unlockedLevel = 0;
    GC::currentScene = GC::MAIN_SCREEN;
    GC::isDungeonModeActivated = false;
    GC::currentDungeonLevel = 0;
    GC::isLevelSelectionMenu = false;
    GC::isGamePlayVisited = false;
}

}  // namespace nb::test
