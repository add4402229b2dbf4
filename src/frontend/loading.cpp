/*
 * Polls one background load each frame, toggling the indicator, until it is done or has failed; a
 * failed load is followed by a load of the menu scene.
 */
#include "frontend/loading.h"

#include "core/game_constants.h"
#include "level/ad_announcements.h"
#include "platform/core/log.h"

void Loading::Start() {
    AdAnnouncements::Announce(engine());
    StartRoutine("LevelCoroutine", LevelCoroutine(GameConstants::currentScene));
}

nb::Routine Loading::LevelCoroutine(std::string levelName) {
    auto load = engine().LoadSceneAsync(levelName);
    while (!load->isDone && !load->failed) {
        if (nb::GameObject* indicator = mStart.Get()) indicator->SetActive(!indicator->activeSelf());
        co_await nb::NextFrame();
    }
    // A failed load of the menu itself ends here, as trying it again could repeat without end.
    if (load->failed && levelName != GameConstants::MAIN_SCREEN) {
        // A scene that cannot be built leaves the player on the menu, not on this screen.
        nb::Log::Error("Loading: scene '" + levelName + "' cannot be opened; going to the menu");
        GameConstants::currentScene = GameConstants::MAIN_SCREEN;
        StartRoutine("LevelCoroutine", LevelCoroutine(GameConstants::MAIN_SCREEN));
    }
}
