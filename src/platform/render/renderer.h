#pragma once
// The forward renderer (engine service, OpenGL 3.3 core via libepoxy). Each frame, in the
// engine's render phase, it draws every enabled camera of the live scenes in order of depth:
// shadow map (screen cameras only), sky or clear, meshes, trails, particles, debug lines;
// then the overlay drawers (UI) over the whole screen, then presents. Frames are drawn into
// an offscreen frame buffer first, so a capture reads exactly what was shown, windowed or
// headless.
//
// Needs a Window with a GL context; create both with CreateGraphics (graphics.h). Runs without
// a renderer (pure-logic tests) simply have none: components keep working, nothing is drawn.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/bitmap.h"

namespace nb {

class Window;
class Camera;

struct RendererDesc {
    /// Shadow map edge in texels.
    int shadowMapSize = 2048;
    bool shadows = true;
    /// GLSL ES 3.00 preamble (GLES contexts). CreateGraphics sets it from the context made;
    /// CreateHeadlessGraphics also reads it as the request for an ES context.
    bool gles = false;
    /// The plain look: flat UV texturing, no normal maps, tone curve or edge smoothing (for
    /// side-by-side cost comparisons and the weakest GL targets).
    bool classicLook = false;
    /// Draw only the frames a capture was asked for. Headless runs that want pictures and not
    /// a moving view (screenshots, picture tests) skip the software rasteriser in between;
    /// nothing the world does depends on drawing.
    bool drawOnlyCaptures = false;
};

struct RenderStats {
    int cameras = 0;
    int meshesDrawn = 0;
    int meshesCulled = 0;
    int shadowCasters = 0;
    int particles = 0;
    int drawCalls = 0;
};

class Renderer : public EngineService {
  public:
    FramePhase phase() const override { return FramePhase::Render; }
    Renderer(Engine& engine, Window& window, RendererDesc desc = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The engine's renderer, or nullptr in runs without GL.
    static Renderer* Of(Engine& engine);

    /// False when the shaders or frame buffers could not be made (see the log).
    bool ok() const;
    void Render() override;

    /// A world-space line drawn by every camera for `duration` real seconds (0: this frame).
    void DrawLine(const Vec3& a, const Vec3& b, const Color& color, float duration = 0);

    void SetShadowsEnabled(bool on);
    bool shadowsEnabled() const;
    const RenderStats& stats() const;
    int width() const;
    int height() const;

    /// The last frame drawn (what the screen shows), rows bottom first.
    Bitmap ReadFrame() const;
    /// The pixels of a camera's last view: its render texture, or its viewport of the frame.
    Bitmap ReadCamera(const Camera& camera) const;
    /// Contents of a named render texture (empty image when it does not exist).
    Bitmap ReadRenderTexture(const std::string& name) const;
    bool HasRenderTexture(const std::string& name) const;
    /// Writes the last frame to a PNG; logs and returns false on failure.
    bool SaveScreenshot(const std::filesystem::path& file) const;
    /// Writes the frame to a PNG right after the next frame is drawn.
    void CaptureNextFrame(const std::filesystem::path& file);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace nb
