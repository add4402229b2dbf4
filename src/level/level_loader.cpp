/*
 * Turns the chosen level number into a playable world, trying level 0 when the chosen one fails
 * and going back to the menu when that fails too. Spawn reports each failure as null and leaves
 * the decision to Awake. The index that finally worked, not the one asked for, picks the start
 * point, so that hero and level match after a fallback.
 */
#include "level/level_loader.h"

#include <fmt/format.h>

#include "core/game_constants.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_system.h"

void LevelLoader::Describe(nb::TypeBuilder<LevelLoader>& t) {
    t.Field("levelsArray", &LevelLoader::levelsArray)
        .Field("currentPlayer", &LevelLoader::currentPlayer)
        .Field("currentPlayerCam", &LevelLoader::currentPlayerCam)
        .Field("playerPositionForEachLevel", &LevelLoader::playerPositionForEachLevel);
}

nb::GameObject* LevelLoader::Spawn(int index) {
    const auto slot = static_cast<std::size_t>(index);
    // The sign is tested on the int, since -1 cast to size_t would be a huge number. The size test
    // must come before the element is read.
    if (index < 0 || slot >= levelsArray.size() || levelsArray[slot].empty()) {
        nb::Log::Error(
            fmt::format("LevelLoader: no template for level {} ({} listed)", index, levelsArray.size()));
        return nullptr;
    }
    // The library logs a missing or broken file with its path and the fault.
    nb::GameObject* level = nb::PrefabLibrary::Of(engine()).Get(levelsArray[slot]);
    if (!level) return nullptr;
    return nb::Instantiate(*level, nb::Vec3(0), nb::Quat(1, 0, 0, 0));
}

void LevelLoader::Awake() {
    int index = GameConstants::currentLevel;
    nb::GameObject* level = Spawn(index);
    // Level 0 is not tried twice: if it was the one that failed, there is nothing else to fall
    // back on.
    if (!level && index != 0) {
        nb::Log::Warning(
            fmt::format("LevelLoader: level {} cannot be played; starting level 0 instead", index));
        index = 0;
        level = Spawn(0);
    }
    if (!level) {
        // Nothing to play: back to the menu rather than an empty world.
        nb::Log::Error("LevelLoader: no level could be spawned; returning to the menu");
        GameConstants::isDungeonModeActivated = false;
        GameConstants::currentScene = GameConstants::MAIN_SCREEN;
        engine().LoadScene(GameConstants::LOADING_SCREEN);
        // Leaves before the fields are set, so spawnedIndex stays at -1 when nothing was spawned.
        return;
    }
    spawnedLevel = level;
    spawnedIndex = index;

    nb::Transform* start = nullptr;
    // After a fallback from level 6 to 0 this reads child 0, the start point of the level that is
    // really there.
    if (nb::GameObject* points = playerPositionForEachLevel.Get())
        start = points->transform().GetChild(index);
    if (!start) {
        nb::Log::Error(
            fmt::format("LevelLoader: no start point for level {}; the hero stays where he is", index));
    } else {
        if (nb::GameObject* cam = currentPlayerCam.Get())
            cam->transform().SetLocalEulerAngles(start->localEulerAngles());
        if (nb::GameObject* player = currentPlayer.Get())
            player->transform().SetLocalPosition(start->localPosition());
    }

    // Has to come after the spawn, or the mesh would lack the level's colliders.
    nb::NavMeshSystem::Of(scene()).Bake();
}
