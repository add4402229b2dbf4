#pragma once
// The SDL2 window and its OpenGL 3.3 core context (engine service). Windowed runs get a
// resizable, high-DPI window with vsync; headless runs get the same context on SDL's
// offscreen (EGL) driver, or a hidden window when SDL_VIDEODRIVER names another driver (Xvfb).
//
// Events it handles itself: quit → Engine::RequestQuit; minimise / app to background →
// Engine::SetApplicationPaused(true), restore → false; F11 toggles full screen; size changes
// go to Input::SetScreenSize. Everything else goes to Input as our own events.
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/input.h"

struct SDL_Window;

namespace nb {

class SdlGamepads;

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

    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void SetVSync(bool on);
    void SetTitle(const std::string& title);

    void MakeCurrent();
    /// Shows the drawn frame (no-op headless).
    void Present();

    void PollInput(Input& input) override;
    /// Without an Input service, events are still pumped so quit and resize work.
    void BeginFrame() override;

  private:
    void Pump(Input* input);
    void UpdateSize(Input* input);

    Engine& engine_;
    WindowDesc desc_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<SdlGamepads> pads_;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    bool fullscreen_ = false;
    bool cursorShown_ = true;
    bool sdlVideo_ = false;
};

}  // namespace nb
