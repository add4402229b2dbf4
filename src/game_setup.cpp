#include "game_setup.h"

#include <fmt/format.h>

#include "ads/ads_manager.h"
#include "audio/sound_manager.h"
#include "bot/bot_run.h"
#include "civilians/civillion_ai.h"
#include "core/game_constants.h"
#include "enemies/enemy_ai.h"
#include "frontend/frontend_setup.h"
#include "level/ad_announcements.h"
#include "level/level_progress.h"
#include "level/level_types.h"
#include "level/spinner.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/core/log.h"
#include "player/hero_ctrl.h"

void SetUpGame(nb::Engine& engine, nb::AppContext& context) {
    GameConstants::LoadSettings(context.settings());
    engine.types().Register<Spinner>();
    RegisterAudioGameTypes(engine.types());
    RegisterAdsTypes(engine.types());
    RegisterPlayerTypes(engine.types());
    RegisterEnemyTypes(engine.types());
    RegisterCivilianTypes(engine.types());
    RegisterLevelTypes(engine.types());
    RegisterFrontendTypes(engine.types());
    // Announced interstitial moments (loading, pause, failure, completion) reach the one ads
    // manager once the front end has made it.
    auto& announcements = engine.services().Emplace<AdAnnouncements>();
    announcements.showInterstitialAdsInCounter = [] {
        if (AdsManager* ads = AdsManager::Instance()) ads->showInterstitialAdsInCounter();
    };
    announcements.topBannerHeight = [] {
        AdsManager* ads = AdsManager::Instance();
        return ads ? ads->TopBannerHeight() : 0.0f;
    };
    // The one sound manager exists from start-up on, whatever scene comes first; the copies
    // that scenes carry for running alone destroy themselves.
    if (!SoundManager::soundInitializer) {
        if (nb::GameObject* prefab = nb::PrefabLibrary::Of(engine).Get("prefabs/SoundManager")) {
            nb::Instantiate(*prefab);
        } else {
            nb::Log::Error("Nightblade: no prefabs/SoundManager; the game runs without sound");
        }
    }
    SetUpFrontend(engine, context);
}

std::string DirectStartScene(const nb::AppOptions& options, nb::AppContext& context) {
    if (options.level < 0 && options.dungeon < 0) return {};
    // A direct start skips the menu, which is where the saved progress is read.
    GameConstants::isGamePlayVisited = true;
    level_progress::LoadProgress(context.prefs());
    if (options.dungeon >= 0) {
        int k = options.dungeon;
        if (k > 2) {
            nb::Log::Warning(
                fmt::format("--dungeon {}: there are challenges 0 to 2; playing challenge 0", k));
            k = 0;
        }
        GameConstants::isDungeonModeActivated = true;
        GameConstants::currentDungeonLevel = k;
        GameConstants::currentLevel = 0;
    } else {
        // A level without a template is reported by the level loader, which falls back to level 0.
        GameConstants::isDungeonModeActivated = false;
        GameConstants::currentLevel = options.level;
    }
    GameConstants::currentScene = GameConstants::GAMEPLAY_SCREEN;
    return GameConstants::GAMEPLAY_SCREEN;
}

nb::GameHooks GameHooksForNightblade() {
    nb::GameHooks hooks;
    hooks.setUp = SetUpGame;
    hooks.startScene = "Splash";
    hooks.chooseStartScene = DirectStartScene;
    hooks.beforeRun = StartBot;
    hooks.afterRun = BotVerdict;
    return hooks;
}
