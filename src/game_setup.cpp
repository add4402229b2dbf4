#include "game_setup.h"

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "enemies/enemy_ai.h"
#include "level/level_types.h"
#include "level/spinner.h"
#include "player/hero_ctrl.h"

void SetUpGame(nb::Engine& engine, nb::AppContext& context) {
    GameConstants::LoadSettings(context.settings());
    engine.types().Register<Spinner>();
    RegisterAudioGameTypes(engine.types());
    RegisterPlayerTypes(engine.types());
    RegisterEnemyTypes(engine.types());
    RegisterLevelTypes(engine.types());
}

nb::GameHooks GameHooksForNightblade() {
    nb::GameHooks hooks;
    hooks.setUp = SetUpGame;
    hooks.startScene = "TrainingYard";
    return hooks;
}
