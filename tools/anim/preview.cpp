/*
 * Poses a rig at eight moments of a clip and plots its bones as coloured lines in an RGB buffer
 * saved as a PNG. Preview writes the clip's curves and root motion into the transforms, then reads
 * the bones' world positions back and projects them flat into two rows of cells. Canvas owns the
 * pixels and drops dots outside the image, so the drawing code needs no bounds checks of its own.
 */
#include "preview.h"

#include <cmath>
#include <cstdio>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/anim/animation_clip.h"
#include "platform/anim/pose.h"
#include "platform/anim/rig.h"
#include "platform/core/core.h"

namespace gen {

namespace {

// Pixels are packed RGB rows without padding, white to start with; the stride passed to the PNG
// writer depends on that layout.
struct Canvas {
    int w, h;
    std::vector<unsigned char> px;
    Canvas(int width, int height)
        : w(width), h(height), px(static_cast<std::size_t>(width * height * 3), 255) {}
    void Dot(int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        const auto i = static_cast<std::size_t>((y * w + x) * 3);
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
    }
    void Line(float x0, float y0, float x1, float y1, unsigned char r, unsigned char g, unsigned char b) {
        // The longer axis sets the step count, so neighbouring dots are at most a pixel apart. The
        // + 1 keeps n at 1 or more, which avoids 0 / 0 when both ends coincide.
        const int n = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n);
            const int x = static_cast<int>(x0 + (x1 - x0) * f), y = static_cast<int>(y0 + (y1 - y0) * f);
            Dot(x, y, r, g, b);
            Dot(x + 1, y, r, g, b);
        }
    }
};

}  // namespace

int Preview(const char* clipPath, const char* rigPath, const char* png) {
    nb::Engine engine;
    nb::Asset<nb::AnimationClip> clip = engine.assets().Load<nb::AnimationClip>(clipPath);
    nb::Asset<nb::RigDesc> rig = engine.assets().Load<nb::RigDesc>(rigPath);
    if (!clip || !rig) return 1;
    nb::GameObject* go = engine.activeScene().CreateObject("Preview");
    auto* r = go->AddComponent<nb::Rig>();
    r->rig = rig;
    r->Build();
    std::vector<nb::Transform*> targets;
    // Stays index for index with clip->curves: a path that doesn't resolve keeps its null entry,
    // which the posing loop skips.
    for (const auto& c : clip->curves) targets.push_back(nb::ResolvePath(go->transform(), c.path));
    const int frames = 8, cell = 220;
    Canvas img(cell * frames, cell * 2);
    for (int f = 0; f < frames; ++f) {
        // A loop divides by 8 and stops at 7/8 of its length, because its end is its start again.
        // A one-shot divides by 7, so the last cell shows the final pose.
        const float t =
            clip->length * static_cast<float>(f) / static_cast<float>(frames - (clip->loop ? 0 : 1));
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (!targets[i]) continue;
            const auto& c = clip->curves[i];
            if (!c.rotation.empty()) targets[i]->SetLocalRotation(clip->Sample(c.rotation, t));
            if (!c.position.empty()) targets[i]->SetLocalPosition(clip->Sample(c.position, t));
        }
        const nb::RootDelta root = clip->RootMotion(0, static_cast<double>(t));
        go->transform().SetPositionAndRotation(root.position, nb::AngleAxis(root.yaw, nb::Vec::up));
        for (int view = 0; view < 2; ++view) {
            const float ox = static_cast<float>(f * cell + cell / 2),
                        oy = static_cast<float>(view * cell + cell - 15);
            const float scale = 95;
            img.Line(ox - 100, oy, ox + 100, oy, 200, 200, 200);
            // Taking off the root's x and z keeps a travelling figure inside its cell, while root
            // height still shows. Image y grows downward, hence the minus: a joint at height 1
            // lands 95 pixels above the ground line.
            auto project = [&](const nb::Vec3& p, float& x, float& y) {
                x = ox + (view == 0 ? p.z - root.position.z : p.x - root.position.x) * scale;
                y = oy - p.y * scale;
            };
            for (const nb::RigBone& b : rig->bones) {
                if (b.parent < 0) continue;
                nb::Transform* child = r->Find(b.name);
                nb::Transform* parent = r->Find(rig->bones[static_cast<std::size_t>(b.parent)].name);
                if (!child || !parent) continue;
                float x0, y0, x1, y1;
                project(parent->position(), x0, y0);
                project(child->position(), x1, y1);
                const bool left = b.name.rfind("Left", 0) == 0;
                const bool right = b.name.rfind("Right", 0) == 0;
                img.Line(x0, y0, x1, y1, right ? 200 : 20, left ? 160 : 20, left || right ? 30 : 200);
            }
            // Toes: a short line from each ankle along the foot.
            for (const char* foot : {"LeftFoot", "RightFoot"}) {
                nb::Transform* ft = r->Find(foot);
                float x0, y0, x1, y1;
                project(ft->position(), x0, y0);
                project(ft->TransformPoint({0, -0.08f, 0.17f}), x1, y1);
                img.Line(x0, y0, x1, y1, 90, 90, 90);
            }
        }
    }
    // stb returns zero on failure, which becomes 1 here, the same result as for a clip or rig that
    // doesn't load.
    return stbi_write_png(png, img.w, img.h, 3, img.px.data(), img.w * 3) ? 0 : 1;
}

}  // namespace gen
