/*
 * Opens an SDL window with an OpenGL context and carries its events to the engine and Input. The
 * constructor brings up video, then window and context, then gamepads, and may stop part-way, so
 * later methods check window_, context_ or sdlVideo_ before using them. Events arrive through
 * Pump, which sends each one to the app handler, the window's own state, the gamepads or Input, in
 * that order. UpdateSize keeps window units and pixels side by side and passes the pixel size to
 * Input.
 */
#include "platform/render/window.h"

#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/core/log.h"
#include "platform/input/app_events.h"
#include "platform/input/sdl_events.h"

namespace nb {

Window::Window(Engine& engine, WindowDesc desc) : engine_(engine), desc_(std::move(desc)) {
    // The hint has to be set before SDL_InitSubSystem, which picks the driver. A driver named in
    // the environment takes its place.
    if (desc_.headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        const std::string why = SDL_GetError();
        if (!desc_.headless) {
            // No display: fall back to an offscreen context rather than failing the run.
            Log::Warning("Window: cannot open the display (" + why + "); rendering offscreen");
            // From here on the run counts as headless, so the window stays hidden and vsync, full
            // screen and buffer swaps are skipped.
            desc_.headless = true;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                Log::Error(std::string("Window: no video driver: ") + SDL_GetError());
                return;
            }
        } else {
            Log::Error("Window: no video driver: " + why);
            return;
        }
    }
    // Set only once video is up, so the destructor shuts the subsystems down even if the
    // constructor returns early below.
    sdlVideo_ = true;
    if (!CreateContext(desc_.gles)) {
        // Desktop OpenGL is a second try only after a failed ES request, and not where
        // kPlatformGles holds.
        if (!desc_.gles || kPlatformGles) return;
        Log::Warning("Window: no OpenGL ES 3.0 context here; using desktop OpenGL 3.3 core");
        if (!CreateContext(false)) return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SetVSync(desc_.vsync && !desc_.headless);
    pads_ = std::make_unique<SdlGamepads>();
    if (desc_.fullscreen && !desc_.headless) SetFullscreen(true);
    UpdateSize(&Input::Of(engine_));
    Log::Info("Window: " + driver() + ", " + glVersion() + ", " + glRenderer() + ", " +
              std::to_string(pixelWidth_) + "x" + std::to_string(pixelHeight_));
}

bool Window::CreateContext(bool es) {
    // EGL's ES driver rather than GLX: the same path a phone takes, and the one Mesa offers
    // on the offscreen driver.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, es ? "1" : "0");
    // Attributes outlive a failed attempt, so the desktop retry must not inherit the ES ones. They
    // are set before SDL_CreateWindow because the window's pixel format depends on them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc_.headless) flags |= SDL_WINDOW_HIDDEN;
    if (desc_.resizable && !desc_.headless) flags |= SDL_WINDOW_RESIZABLE;
    if (desc_.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    // Sizes below 1 are raised to 1, so a width of 0 still asks for a window one unit wide.
    window_ = SDL_CreateWindow(desc_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, desc_.width), std::max(1, desc_.height), flags);
    if (!window_) {
        Log::Error(std::string("Window: cannot create window: ") + SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // A failed ES context is only a warning, as the constructor may still fall back to desktop
        // OpenGL.
        Log::Write(es ? LogLevel::Warning : LogLevel::Error, std::string("Window: cannot create an ") +
                                                                 (es ? "OpenGL ES 3.0" : "OpenGL 3.3") +
                                                                 " context: " + SDL_GetError());
        // Removing the window lets a retry start afresh, and the null pointer tells the other
        // methods there is none.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    gles_ = es;
    return true;
}

std::string Window::glVersion() const {
    if (!context_) return "none";
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return v ? v : "?";
}

// Tears down in reverse order: gamepads while SDL is still running, the context before its window,
// and the subsystems last.
Window::~Window() {
    pads_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string Window::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "none";
}

std::string Window::glRenderer() const {
    if (!context_) return "none";
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r ? r : "?";
}

void Window::SetFullscreen(bool on) {
    if (!window_ || desc_.headless) return;
    // The desktop kind of full screen keeps the display's current mode instead of switching
    // resolution.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Window: cannot change full screen: ") + SDL_GetError());
        return;
    }
    // Changed only on success, so the F11 toggle in Pump starts from the state the window is
    // really in.
    fullscreen_ = on;
}

void Window::SetVSync(bool on) {
    if (!context_) return;
    // Adaptive vsync first, then plain; either may be refused by the driver.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    // Reached when vsync is off or the adaptive interval of -1 was refused.
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::MakeCurrent() {
    if (context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void Window::Present() {
    if (window_ && !desc_.headless) SDL_GL_SwapWindow(window_);
}

void Window::UpdateSize(Input* input) {
    if (!window_) return;
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    // On a high-density display the two sizes differ: a window of 800x600 units at scale 2 has
    // 1600x1200 pixels.
    SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
    // Without a usable drawable size, one window unit counts as one pixel.
    if (pixelWidth_ <= 0 || pixelHeight_ <= 0) {
        pixelWidth_ = windowWidth_;
        pixelHeight_ = windowHeight_;
    }
    // With no Input the stored sizes are still refreshed; only the hand-over is skipped.
    if (!input) return;
    input->SetScreenSize(pixelWidth_, pixelHeight_);
    input->SetSafeAreaInsets(desc_.safeArea);
    float dpi = desc_.dpi;
#ifdef __ANDROID__
    // A phone reports its real density; a desktop's figure is often a guess, so it is not used.
    if (dpi <= 0 && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &dpi, nullptr, nullptr) != 0)
        dpi = 0;
#endif
    input->SetDisplayDpi(dpi);
}

void Window::SetAppEventHandler(std::function<void(AppEvent)> handler) {
    appEvents_ = std::move(handler);
}

void Window::OnAppEvent(AppEvent e) {
    // An installed handler replaces the default below entirely, so pausing and quitting are then
    // up to it.
    if (appEvents_) return appEvents_(e);
    // Nobody manages the app's life: the components still hear of pauses, and an ending
    // system still ends the run.
    if (e == AppEvent::EnterBackground || e == AppEvent::EnterForeground)
        engine_.SetApplicationPaused(e == AppEvent::EnterBackground);
    else if (e == AppEvent::Terminating)
        engine_.RequestQuit();
}

void Window::BeginFrame() {
    // Without an Input service nobody calls PollInput with one, so the queue is drained here to
    // keep quit and resize working. With one, draining here would throw away its key and pointer
    // events.
    if (!engine_.services().Get<Input>()) Pump(nullptr);
}

void Window::PollInput(Input& input) {
    Pump(&input);
}

void Window::WaitForEvents(int ms, Input& input) {
    if (!sdlVideo_) return;
    // Passing null leaves the event that ended the wait in the queue, where Pump then finds it. If
    // the time runs out first, Pump still runs.
    SDL_WaitEventTimeout(nullptr, ms);
    Pump(&input);
}

void Window::Pump(Input* input) {
    if (!sdlVideo_) return;
    // SDL is called only when the wanted visibility differs from the last one applied.
    if (input && window_ && input->cursorVisible() != cursorShown_) {
        cursorShown_ = input->cursorVisible();
        SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // App life-cycle events are taken out first and go no further, so neither the gamepads nor
        // Input see them.
        if (auto app = TranslateSdlAppEvent(e)) {
            OnAppEvent(*app);
            continue;
        }
        switch (e.type) {
            case SDL_QUIT:
                engine_.RequestQuit();
                continue;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // Refreshed at once, so pointer events later in the same drain are
                        // translated with the new sizes.
                        UpdateSize(input);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Focus changes reach Input as a value, 0 for lost and 1 for gained.
                        if (input) input->Feed({.type = InputEvent::Type::Focus, .value = 0});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (input) input->Feed({.type = InputEvent::Type::Focus, .value = 1});
                        break;
                    default:
                        break;
                }
                continue;
            default:
                break;
        }
        // Gamepads get their events even when there is no Input; one they handle stops here.
        if (pads_ && pads_->Handle(e)) continue;
        // Key repeats are ignored, or holding F11 would keep flipping the mode. The key press
        // itself still goes on to Input.
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
            SetFullscreen(!fullscreen_);
        if (!input) continue;
        const SdlViewport view{windowWidth_, windowHeight_, pixelWidth_, pixelHeight_};
        if (auto ev = TranslateSdlEvent(e, view)) input->Feed(*ev);
    }
}

}  // namespace nb
