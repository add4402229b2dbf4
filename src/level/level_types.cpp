#include "level/level_types.h"

#include "level/hud.h"
#include "level/level_loader.h"
#include "level/mini_map_icons.h"

void RegisterLevelTypes(nb::TypeRegistry& registry) {
    registry.Register<HUD>();
    registry.Register<MiniMapIcons>();
    registry.Register<LevelLoader>();
}
