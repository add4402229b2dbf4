#pragma once
// 2D triangles in screen pixels (origin bottom-left), collected by the UI and drawn by the
// renderer over the 3D view in the order they were added.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace nb {

struct SpriteVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

/// What a run of triangles samples: a texture, a named render texture, or plain white.
struct SpriteTexture {
    std::shared_ptr<const Texture> texture;
    std::string renderTexture;
    bool operator==(const SpriteTexture& o) const {
        return texture == o.texture && renderTexture == o.renderTexture;
    }
};

class SpriteBatch {
  public:
    struct Run {
        SpriteTexture texture;
        std::size_t first;
        std::size_t count;
    };

    /// Corners in order bottom-left, bottom-right, top-right, top-left; uv = (u0, v0, u1, v1).
    void Quad(const std::array<Vec2, 4>& corners, const Vec4& uv, const Color& color,
              const SpriteTexture& tex = {});
    /// An axis-aligned rectangle.
    void Rect(const Vec4& xywh, const Color& color, const SpriteTexture& tex = {},
              const Vec4& uv = {0, 0, 1, 1});
    /// Triangles (three vertices each).
    void Triangles(const std::vector<SpriteVertex>& verts, const SpriteTexture& tex = {});
    /// A filled disc or ring (inner radius > 0), for stick and button widgets.
    void Disc(Vec2 centre, float radius, float innerRadius, const Color& color, int segments = 40);

    const std::vector<SpriteVertex>& vertices() const { return vertices_; }
    const std::vector<Run>& runs() const { return runs_; }
    void Clear() {
        vertices_.clear();
        runs_.clear();
    }

  private:
    void Begin(const SpriteTexture& tex);
    std::vector<SpriteVertex> vertices_;
    std::vector<Run> runs_;
};

/// A service that draws over the 3D view (the UI). Lower order draws first.
class OverlayDrawer {
  public:
    virtual ~OverlayDrawer() = default;
    virtual int OverlayOrder() const { return 0; }
    virtual void DrawOverlay(SpriteBatch& batch, int screenWidth, int screenHeight) = 0;
};

}  // namespace nb
