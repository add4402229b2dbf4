#include "platform/app/app_lifecycle.h"

#include <SDL.h>

#include "platform/app/app.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/render/window.h"

namespace nb {

AppLifecycle::AppLifecycle(Engine& engine) : engine_(engine) {
    // The main loop handles background and foreground itself (between frames, on its own
    // thread) instead of SDL freezing it inside the event pump before the events are read.
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
    if (auto* w = engine_.services().Get<Window>()) w->SetAppEventHandler([this](AppEvent e) { Handle(e); });
}

AppLifecycle::~AppLifecycle() {
    if (auto* w = engine_.services().Get<Window>()) w->SetAppEventHandler({});
}

AppLifecycle& AppLifecycle::Of(Engine& engine) {
    if (auto* l = engine.services().Get<AppLifecycle>()) return *l;
    return engine.services().Emplace<AppLifecycle>(engine);
}

void AppLifecycle::Handle(AppEvent e) {
    Log::Info(fmt::format("App: {}", AppEventName(e)));
    switch (e) {
        case AppEvent::EnterBackground:
            EnterBackground();
            break;
        case AppEvent::EnterForeground:
            EnterForeground();
            break;
        case AppEvent::LowMemory:
            engine_.assets().Clear();
            break;
        case AppEvent::Terminating:
            EnterBackground();
            engine_.RequestQuit();
            break;
    }
}

void AppLifecycle::EnterBackground() {
    if (background_) return;
    background_ = true;
    engine_.SetApplicationPaused(true);
    if (auto* audio = engine_.services().Get<AudioSystem>()) {
        AudioDevice& d = audio->device();
        mutedBefore_ = d.mute();
        d.SetMute(true);
    }
    // Components saved what they keep; this puts it on disk before the system may kill us.
    if (auto* ctx = AppContext::Of(engine_)) {
        if (ctx->prefs().Save()) ++saves_;
    }
}

void AppLifecycle::EnterForeground() {
    if (!background_) return;
    background_ = false;
    if (auto* audio = engine_.services().Get<AudioSystem>()) audio->device().SetMute(mutedBefore_);
    engine_.SetApplicationPaused(false);
}

}  // namespace nb
