/*
 * Collects coloured triangles in one vertex list and splits it into runs that share a texture.
 * Each shape first calls Begin, then appends its vertices and raises the last run's count by the
 * same number, so the runs stay back to back and cover the list. Vertex order is drawing order.
 */
#include "platform/render/sprite_batch.h"

#include <cmath>
#include <numbers>

namespace nb {

// A texture that comes back after another one gets a new run, since joining the earlier run would
// change the order: A, B, A makes three.
void SpriteBatch::Begin(const SpriteTexture& tex) {
    if (runs_.empty() || !(runs_.back().texture == tex)) runs_.push_back({tex, vertices_.size(), 0});
}

void SpriteBatch::Quad(const std::array<Vec2, 4>& c, const Vec4& uv, const Color& color,
                       const SpriteTexture& tex) {
    Begin(tex);
    const SpriteVertex v0{c[0], {uv.x, uv.y}, color}, v1{c[1], {uv.z, uv.y}, color},
        v2{c[2], {uv.z, uv.w}, color}, v3{c[3], {uv.x, uv.w}, color};
    vertices_.insert(vertices_.end(), {v0, v1, v2, v0, v2, v3});
    runs_.back().count += 6;
}

void SpriteBatch::Rect(const Vec4& r, const Color& color, const SpriteTexture& tex, const Vec4& uv) {
    Quad({Vec2(r.x, r.y), Vec2(r.x + r.z, r.y), Vec2(r.x + r.z, r.y + r.w), Vec2(r.x, r.y + r.w)}, uv, color,
         tex);
}

void SpriteBatch::Triangles(const std::vector<SpriteVertex>& verts, const SpriteTexture& tex) {
    if (verts.size() < 3) return;
    Begin(tex);
    // Drops a leftover partial triangle, so 7 vertices become 6 and later shapes stay aligned to
    // threes.
    const std::size_t n = verts.size() / 3 * 3;
    vertices_.insert(vertices_.end(), verts.begin(), verts.begin() + static_cast<std::ptrdiff_t>(n));
    runs_.back().count += n;
}

void SpriteBatch::Disc(Vec2 centre, float radius, float inner, const Color& color, int segments) {
    Begin({});
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        const Vec2 uv(0.5f, 0.5f);
        // No hole: one triangle per segment, 120 vertices at 40 segments; a ring takes two, 240.
        if (inner <= 0) {
            vertices_.insert(vertices_.end(),
                             {SpriteVertex{centre, uv, color}, SpriteVertex{centre + d0 * radius, uv, color},
                              SpriteVertex{centre + d1 * radius, uv, color}});
            runs_.back().count += 3;
        } else {
            const SpriteVertex a{centre + d0 * inner, uv, color}, b{centre + d0 * radius, uv, color},
                c{centre + d1 * radius, uv, color}, d{centre + d1 * inner, uv, color};
            vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
            runs_.back().count += 6;
        }
    }
}

}  // namespace nb
