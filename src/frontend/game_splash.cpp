#include "frontend/game_splash.h"

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

void GameSplash::Start() {
    // The sound manager exists from start-up and starts the menu music at once; the logo's own
    // sound plays alone, and the menu starts its music again when it opens.
    if (SoundManager* sound = SoundManager::soundInitializer) {
        if (nb::AudioSource* music = sound->MusicAudioSource.Get()) music->Stop();
    }
    if (!videoName.empty()) {
        if (nb::VideoScreen* s = screen.Get()) {
            s->cancelOnTouch = true;
            s->Play("video/" + videoName);
        } else {
            nb::Log::Error("GameSplash: no video screen; skipping the start-up video");
        }
    }
    StartRoutine("showSplash", showSplash());
}

void GameSplash::Update() {
    // The screen skips on a touch or click itself; a key skips it here.
    nb::VideoScreen* s = screen.Get();
    if (s && !s->IsFinished() && nb::Input::Of(engine()).anyKeyDown()) s->Cancel();
}

nb::Routine GameSplash::showSplash() {
    // The game waits for the video as a device suspends it during full-screen playback.
    while (screen.Get() && !screen.Get()->IsFinished()) co_await nb::NextFrame();
    co_await nb::Wait(0.01f);
    engine().LoadScene(GameConstants::currentScene);
}
