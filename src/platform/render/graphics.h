#pragma once
// Making the GL back end: a Window (with its context) and the Renderer as engine services.
// The app calls CreateGraphics for windowed runs and CreateHeadlessGraphics for headless
// screenshots; tests use the latter on small frames.
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace nb {

class Settings;

struct GraphicsDesc {
    WindowDesc window;
    RendererDesc renderer;
};

/// Window (and Input, if missing) then Renderer. Returns the renderer, or nullptr when no GL
/// context or shaders could be made (logged); nothing is left installed then, so the run goes
/// on without drawing.
Renderer* CreateGraphics(Engine& engine, const GraphicsDesc& desc);
/// An offscreen GL context of `width` × `height` pixels (SDL's offscreen driver, or a hidden
/// window under SDL_VIDEODRIVER) with the same renderer; `renderer.gles` asks for OpenGL ES.
Renderer* CreateHeadlessGraphics(Engine& engine, int width, int height, RendererDesc renderer = {});
/// "video.fullscreen", "video.vsync", "video.width", "video.height", "video.gles" from settings.
WindowDesc WindowDescFromSettings(const Settings& settings);

}  // namespace nb
