/*
 * Installs the window and then the renderer as engine services, because the renderer draws through
 * the window's GL context, and takes them out again when either cannot be made. The headless entry
 * only fills in a description and goes down the same path. Turning settings into a window
 * description is a separate step that installs nothing.
 */
#include "platform/render/graphics.h"

#include "platform/core/log.h"
#include "platform/prefs/settings.h"

namespace nb {

Renderer* CreateGraphics(Engine& engine, const GraphicsDesc& desc) {
    Input::Of(engine);
    Window& window = engine.services().Emplace<Window>(engine, desc.window);
    if (!window.ok()) {
        engine.services().Remove<Window>();
        return nullptr;
    }
    RendererDesc rd = desc.renderer;
    rd.gles = window.gles();  // the context actually made decides the shader preamble
    Renderer& r = engine.services().Emplace<Renderer>(engine, window, rd);
    if (!r.ok()) {
        // The renderer goes before the window, since GL objects must be deleted while the context
        // that made them still exists.
        engine.services().Remove<Renderer>();
        engine.services().Remove<Window>();
        return nullptr;
    }
    return &r;
}

Renderer* CreateHeadlessGraphics(Engine& engine, int width, int height, RendererDesc renderer) {
    GraphicsDesc d;
    d.window.width = width;
    d.window.height = height;
    d.window.headless = true;
    d.window.vsync = false;
    d.window.highDpi = false;
    d.window.gles = renderer.gles;
    d.renderer = renderer;
    return CreateGraphics(engine, d);
}

WindowDesc WindowDescFromSettings(const Settings& settings) {
    WindowDesc d;
    d.fullscreen = settings.GetBool("video.fullscreen", d.fullscreen);
    d.vsync = settings.GetBool("video.vsync", d.vsync);
    // Sizes outside the range are pulled in: a width of 100 becomes 320, 10000 becomes 7680.
    d.width = std::clamp(settings.GetInt("video.width", d.width), 320, 7680);
    d.height = std::clamp(settings.GetInt("video.height", d.height), 200, 4320);
    d.gles = settings.GetBool("video.gles", d.gles);
    d.dpi = std::clamp(settings.GetFloat("video.dpi", d.dpi), 0.0f, 2000.0f);
    d.safeArea = {settings.GetFloat("video.safeArea.left", 0), settings.GetFloat("video.safeArea.bottom", 0),
                  settings.GetFloat("video.safeArea.right", 0), settings.GetFloat("video.safeArea.top", 0)};
    return d;
}

}  // namespace nb
