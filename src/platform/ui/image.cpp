/*
 * Draws a picture, or part of it, into the object's rectangle. The rectangle is worked out in
 * local units, optionally narrowed to the sprite's aspect, and its points go through the world
 * matrix into the batch. Simple and straight fills take one quad; a radial fill takes a fan of
 * triangles.
 */
#include "platform/ui/image.h"

#include <cmath>
#include <numbers>

namespace nb {

void Image::Populate(SpriteBatch& batch, const UiDrawContext&) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Color c = DrawColor();
    if (c.a <= 0.001f) return;
    SpriteTexture tex;
    if (!renderTexture.empty())
        tex.renderTexture = renderTexture;
    else if (sprite)
        tex.texture = sprite.ptr;
    Vec4 r = rt->rect();
    if (preserveAspect && sprite && !sprite->image.empty()) {
        const float aspect =
            static_cast<float>(sprite->image.width) / static_cast<float>(sprite->image.height);
        // A 200x100 rectangle with aspect 0.5 gives w = 50 and h = 100, moved right by 75 to stay
        // centred.
        const float w = std::min(r.z, r.w * aspect), h = w / aspect;
        r = {r.x + (r.z - w) * 0.5f, r.y + (r.w - h) * 0.5f, w, h};
    }
    const Mat4& m = rt->transform().localToWorldMatrix();
    const auto at = [&](Vec2 local) { return Vec2(m * Vec4(local, 0, 1)); };
    const float fill = type == Type::Filled ? Clamp01(fillAmount) : 1.0f;
    if (fill <= 0) return;
    if (type == Type::Simple || fillMethod != FillMethod::Radial360) {
        Vec4 part(0, 0, 1, 1);  // share of the rectangle, as uv
        if (fill < 1) {
            if (fillMethod == FillMethod::Horizontal)
                part = fillOrigin == 1 ? Vec4(1 - fill, 0, 1, 1) : Vec4(0, 0, fill, 1);
            else
                part = fillOrigin == 1 ? Vec4(0, 1 - fill, 1, 1) : Vec4(0, 0, 1, fill);
        }
        const auto p = [&](float u, float v) { return at({r.x + r.z * u, r.y + r.w * v}); };
        // The same share serves as position and uv, so a partial fill crops the picture instead of
        // squashing it.
        batch.Quad({p(part.x, part.y), p(part.z, part.y), p(part.z, part.w), p(part.x, part.w)}, part, c,
                   tex);
        return;
    }
    // Radial: a fan from the centre, clockwise from the top.
    const int steps = std::max(3, static_cast<int>(std::ceil(64 * fill)));
    const Vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    std::vector<SpriteVertex> verts;
    const auto vert = [&](float angle) {
        const Vec2 dir(std::sin(angle), std::cos(angle));
        // Push the ray out to the rectangle's edge so the fan covers it fully.
        const float k = 1.0f / std::max(std::fabs(dir.x), std::fabs(dir.y));
        // At 45 degrees k is about 1.41, which puts uv on the corner (1, 1); angle 0 gives the top
        // centre (0.5, 1).
        const Vec2 uv = Vec2(0.5f) + dir * k * 0.5f;
        return SpriteVertex{at({r.x + r.z * uv.x, r.y + r.w * uv.y}), uv, c};
    };
    // A fill of 0.25 sweeps 90 degrees in 16 steps. Neighbouring triangles compute their shared
    // edge from the same angle, so no gap opens between them.
    const float total = 2 * std::numbers::pi_v<float> * fill;
    for (int i = 0; i < steps; ++i) {
        verts.push_back({at(centre), {0.5f, 0.5f}, c});
        verts.push_back(vert(total * static_cast<float>(i) / static_cast<float>(steps)));
        verts.push_back(vert(total * static_cast<float>(i + 1) / static_cast<float>(steps)));
    }
    batch.Triangles(verts, tex);
}

}  // namespace nb
