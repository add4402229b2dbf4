#pragma once
// Spawns the chosen level into the game-play scene. The scene holds what every level shares
// (hero, camera, HUD, cut-scene controller); each level is one template file. When the
// loader is created it spawns the template of GameConstants::currentLevel at the origin,
// puts the hero and his camera at that level's start point and bakes the navmesh from the
// template's static colliders, all before any component of the scene runs its first frame.
#include <string>
#include <vector>

#include "platform/core/core.h"

class LevelLoader : public nb::Component {
    NB_COMPONENT(LevelLoader)

    /// Template file of each level index ("levels/Level_0" ... "levels/Level_9"), read only
    /// for the level being played.
    std::vector<std::string> levelsArray;
    /// The hero (a root object of the scene).
    nb::Ref<nb::GameObject> currentPlayer;
    /// The hero's camera rig.
    nb::Ref<nb::GameObject> currentPlayerCam;
    /// Child i: level i's start position (local position) and camera angles (local Euler angles).
    nb::Ref<nb::GameObject> playerPositionForEachLevel;

    /// The template copy spawned for this load (empty when none could be spawned).
    nb::Ref<nb::GameObject> spawnedLevel;
    /// The level index actually spawned (differs from currentLevel after a fallback).
    int spawnedIndex = -1;

    void Awake() override;

    static void Describe(nb::TypeBuilder<LevelLoader>& t);

  private:
    nb::GameObject* Spawn(int index);
};
