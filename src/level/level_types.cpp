/*
 * Puts the level's component types, and through RegisterUiAnimTypes the UI animation types, into
 * the registry that the caller passes in. The function keeps no state of its own, so one call
 * against a registry covers the whole list.
 */
#include "level/level_types.h"

#include "level/arrow_enemy_detector.h"
#include "level/cut_scene_controller.h"
#include "level/cut_scene_text.h"
#include "level/door.h"
#include "level/enemy_wave_controller.h"
#include "level/hud.h"
#include "level/level_loader.h"
#include "level/mini_map_icons.h"
#include "level/ring.h"
#include "level/subtitles.h"
#include "ui_anim/ui_animations.h"

void RegisterLevelTypes(nb::TypeRegistry& registry) {
    // The HUD prefab moves its dialogs with the UI animations.
    RegisterUiAnimTypes(registry);
    registry.Register<HUD>();
    registry.Register<MiniMapIcons>();
    registry.Register<LevelLoader>();
    registry.Register<Ring>();
    registry.Register<EnemyWaveController>();
    registry.Register<Door>();
    registry.Register<ArrowEnemyDetector>();
    registry.Register<CutSceneController>();
    registry.Register<CutSceneText>();
    registry.Register<Subtitles>();
}
