/*
 * Restores saved progress on the first showing, then starts the game-play scene by setting the
 * level and scene in GameConstants before it opens the loading scene.
 */
#include "frontend/placeholder_menu.h"

#include "core/game_constants.h"
#include "frontend/loading.h"
#include "level/level_progress.h"
#include "platform/app/app.h"

void PlaceholderMenu::Start() {
    Time().timeScale = 1;
    // Later showings skip the read and keep the progress held in memory.
    if (!GameConstants::isGamePlayVisited) {
        GameConstants::isGamePlayVisited = true;
        if (nb::AppContext* app = nb::AppContext::Of(engine())) level_progress::LoadProgress(app->prefs());
    }
}

void PlaceholderMenu::PlayLevel(int selectLevel) {
    if (selectLevel >= 0 && selectLevel <= GameConstants::unlockedLevel)
        GameConstants::currentLevel = selectLevel;
    GameConstants::currentScene = GameConstants::GAMEPLAY_SCREEN;
    engine().LoadScene(GameConstants::LOADING_SCREEN);
}

void RegisterFrontendTypes(nb::TypeRegistry& registry) {
    registry.Register<Loading>();
    registry.Register<PlaceholderMenu>();
}
