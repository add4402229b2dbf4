#include "game_setup.h"

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "enemies/enemy_ai.h"
#include "level/level_types.h"
#include "level/spinner.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "player/hero_ctrl.h"

void SetUpGame(nb::Engine& engine, nb::AppContext& context) {
    GameConstants::LoadSettings(context.settings());
    engine.types().Register<Spinner>();
    RegisterAudioGameTypes(engine.types());
    RegisterPlayerTypes(engine.types());
    RegisterEnemyTypes(engine.types());
    RegisterLevelTypes(engine.types());
    // The one sound manager exists from start-up on, whatever scene comes first; the copies
    // that scenes carry for running alone destroy themselves.
    if (!SoundManager::soundInitializer) {
        if (nb::GameObject* prefab = nb::PrefabLibrary::Of(engine).Get("prefabs/SoundManager")) {
            nb::Instantiate(*prefab);
        } else {
            nb::Log::Error("Nightblade: no prefabs/SoundManager; the game runs without sound");
        }
    }
}

nb::GameHooks GameHooksForNightblade() {
    nb::GameHooks hooks;
    hooks.setUp = SetUpGame;
    hooks.startScene = "TrainingYard";
    return hooks;
}
