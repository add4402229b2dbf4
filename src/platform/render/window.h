#pragma once
// The SDL2 window and its GL context (engine service): OpenGL 3.3 core on desktops, OpenGL ES
// 3.0 on phones or when asked for (`gles`; Mesa gives one through EGL, also offscreen).
// Windowed runs get a resizable, high-DPI window with vsync; headless runs get the same
// context on SDL's offscreen (EGL) driver, or a hidden window when SDL_VIDEODRIVER names
// another driver (Xvfb).
//
// Events it handles itself: quit → Engine::RequestQuit; the app's background, foreground,
// low-memory and terminating events (minimise and restore on desktops) → the app-event
// handler (AppLifecycle), or without one Engine::SetApplicationPaused and RequestQuit; F11
// toggles full screen; size changes go to Input::SetScreenSize. Everything else goes to
// Input as our own events.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/app_events.h"
#include "platform/input/input.h"

struct SDL_Window;

namespace nb {

class SdlGamepads;

#ifdef __ANDROID__
inline constexpr bool kPlatformGles = true;
#else
inline constexpr bool kPlatformGles = false;
#endif

struct WindowDesc {
    std::string title = "nightblade";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool highDpi = true;
    bool resizable = true;
    /// No visible window: offscreen driver (or hidden window), no presenting, no vsync.
    bool headless = false;
    /// An OpenGL ES 3.0 context instead of desktop 3.3 core (always on Android). A desktop
    /// without ES falls back to core with one warning; `gles()` tells which one was made.
    bool gles = kPlatformGles;
    /// Display pixels per inch for the UI's physical sizes; 0: the display's own on phones,
    /// unknown on desktops (whose reported DPI says little about a thumb).
    float dpi = 0;
    /// Screen edges the UI keeps clear (pixels); phones would add their notch here.
    ScreenInsets safeArea;
};

class Window : public EngineService, public InputSource {
  public:
    FramePhase phase() const override { return FramePhase::Window; }
    Window(Engine& engine, WindowDesc desc);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// False when no window or GL context could be made (see the log line).
    bool ok() const { return context_ != nullptr; }
    bool headless() const { return desc_.headless; }
    /// Drawable size in pixels (larger than the window size on high-DPI screens).
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    /// SDL's video driver in use ("x11", "wayland", "offscreen", ...).
    std::string driver() const;
    /// GL_RENDERER of the context, e.g. "llvmpipe (...)".
    std::string glRenderer() const;
    /// GL_VERSION of the context, e.g. "OpenGL ES 3.2 Mesa 22.3.6".
    std::string glVersion() const;
    /// Whether the context is OpenGL ES (shaders then need the ES preamble).
    bool gles() const { return gles_; }

    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void SetVSync(bool on);
    void SetTitle(const std::string& title);

    void MakeCurrent();
    /// Shows the drawn frame (no-op headless).
    void Present();

    void PollInput(Input& input) override;
    /// Sleeps until an event arrives (at most `ms`), then handles the events as PollInput.
    void WaitForEvents(int ms, Input& input);
    /// Without an Input service, events are still pumped so quit and resize work.
    void BeginFrame() override;
    /// Who hears of background, foreground, low memory and termination (one handler).
    void SetAppEventHandler(std::function<void(AppEvent)> handler);

  private:
    void Pump(Input* input);
    void UpdateSize(Input* input);
    bool CreateContext(bool es);
    void OnAppEvent(AppEvent e);

    Engine& engine_;
    WindowDesc desc_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<SdlGamepads> pads_;
    std::function<void(AppEvent)> appEvents_;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    bool fullscreen_ = false;
    bool cursorShown_ = true;
    bool sdlVideo_ = false;
    bool gles_ = false;
};

}  // namespace nb
