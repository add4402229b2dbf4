#pragma once
// The app's life on a phone (engine service): what happens when the system sends it to the
// background, brings it back, runs short of memory or ends it. The window hands SDL's events
// here; tests may call Handle directly or push the SDL events.
//
// Background: every component hears OnApplicationPause(true) (the game pauses its level and
// saves), then sound is muted and the preferences are written to disk, since a phone may
// kill a background app without warning. Foreground: sound comes back as it was and the
// components hear OnApplicationPause(false); what they show then is theirs to decide (the
// game stays on its pause dialog). A second background without a foreground between (a
// phone sends minimise and background together) does nothing more.
// Low memory: cached assets nobody holds are dropped. Terminating: as background, then quit.
#include "platform/core/engine.h"
#include "platform/input/app_events.h"

namespace nb {

class AppLifecycle : public EngineService {
  public:
    FramePhase phase() const override { return FramePhase::App; }
    /// Takes over the window's app events when the engine has a window.
    explicit AppLifecycle(Engine& engine);
    ~AppLifecycle() override;
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    /// The engine's lifecycle service, created on first use.
    static AppLifecycle& Of(Engine& engine);

    void Handle(AppEvent e);
    /// Between a background and the next foreground.
    bool inBackground() const { return background_; }
    /// How often the preferences were written because the app left the screen.
    int backgroundSaves() const { return saves_; }

  private:
    void EnterBackground();
    void EnterForeground();

    Engine& engine_;
    bool background_ = false;
    bool mutedBefore_ = false;
    int saves_ = 0;
};

}  // namespace nb
