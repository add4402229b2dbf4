/*
 * Builds view and projection matrices from the camera's fields and transform, and maps points
 * between world, viewport and screen. WorldToViewportPoint applies both matrices,
 * WorldToScreenPoint places that result inside the viewport rectangle, and ScreenPointToRay runs
 * the chain backwards. The target's size comes from the Input service, or from targetWidth and
 * targetHeight when targetTexture is set; without the service it is taken as 1280 by 720.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/input/input.h"

namespace nb {

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // Scale is left out, so a scaled object does not distort its camera's view.
    const Mat4 world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix(float aspectRatio) const {
    // Keeps the planes apart whatever the fields hold: near 5 with far 2 gives 5 and 5.01.
    const float n = std::max(0.001f, nearClipPlane);
    const float f = std::max(n + 0.01f, farClipPlane);
    if (orthographic) {
        const float h = orthographicSize;
        return glm::orthoLH_NO(-h * aspectRatio, h * aspectRatio, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(glm::radians(Clamp(fieldOfView, 1.0f, 179.0f)), std::max(0.01f, aspectRatio),
                                 n, f);
}

int Camera::pixelWidth() const {
    int w = targetWidth;
    if (targetTexture.empty()) {
        auto* in = engine().services().Get<Input>();
        w = in ? in->screenWidth() : 1280;
    }
    // Rounds to the nearest pixel and never goes below 1, so aspect() cannot divide by zero.
    return std::max(1, static_cast<int>(static_cast<float>(w) * rect.z + 0.5f));
}

int Camera::pixelHeight() const {
    int h = targetHeight;
    if (targetTexture.empty()) {
        auto* in = engine().services().Get<Input>();
        h = in ? in->screenHeight() : 720;
    }
    return std::max(1, static_cast<int>(static_cast<float>(h) * rect.w + 0.5f));
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Vec3 Camera::WorldToViewportPoint(const Vec3& p) const {
    const Vec4 view = ViewMatrix() * Vec4(p, 1);
    const Vec4 clip = ProjectionMatrix(aspect()) * view;
    // In perspective, a point level with the camera has w = 0, and one behind it has a negative w
    // that mirrors x and y. Check that the returned z is positive before using them.
    const float w = std::fabs(clip.w) < 1e-6f ? 1e-6f : clip.w;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& p) const {
    const Vec3 v = WorldToViewportPoint(p);
    const auto* in = engine().services().Get<Input>();
    const float sw = targetTexture.empty() ? static_cast<float>(in ? in->screenWidth() : 1280)
                                           : static_cast<float>(targetWidth);
    const float sh = targetTexture.empty() ? static_cast<float>(in ? in->screenHeight() : 720)
                                           : static_cast<float>(targetHeight);
    // With a rect of x 0.5 and width 0.5 on a 1280-pixel screen, a viewport x of 0.5 lands at (0.5
    // + 0.25) * 1280 = 960.
    return {(rect.x + v.x * rect.z) * sw, (rect.y + v.y * rect.w) * sh, v.z};
}

std::pair<Vec3, Vec3> Camera::ScreenPointToRay(const Vec2& pixel) const {
    const auto* in = engine().services().Get<Input>();
    const float sw = targetTexture.empty() ? static_cast<float>(in ? in->screenWidth() : 1280)
                                           : static_cast<float>(targetWidth);
    const float sh = targetTexture.empty() ? static_cast<float>(in ? in->screenHeight() : 720)
                                           : static_cast<float>(targetHeight);
    // Undoes the viewport mapping and rescales to -1..1: pixel 960 in that same layout gives (0.75
    // - 0.5) / 0.5 * 2 - 1 = 0, the centre.
    const float nx = ((pixel.x / sw - rect.x) / std::max(1e-6f, rect.z)) * 2 - 1;
    const float ny = ((pixel.y / sh - rect.y) / std::max(1e-6f, rect.w)) * 2 - 1;
    const Mat4 inv = glm::inverse(ProjectionMatrix(aspect()) * ViewMatrix());
    // Depths -1 and 1 are the near and far planes, so the ray starts on the near plane, not at the
    // camera's position.
    Vec4 a = inv * Vec4(nx, ny, -1, 1);
    Vec4 b = inv * Vec4(nx, ny, 1, 1);
    a /= a.w;
    b /= b.w;
    return {Vec3(a), SafeNormalize(Vec3(b - a))};
}

Camera* Camera::Main(Engine& engine) {
    for (Scene* s : {&engine.activeScene(), &engine.persistentScene()}) {
        for (GameObject* go : s->FindGameObjectsWithTag("MainCamera")) {
            // The first usable match wins; depth plays no part in the choice.
            if (auto* c = go->GetComponent<Camera>(); c && c->IsActiveAndEnabled()) return c;
        }
    }
    return nullptr;
}

}  // namespace nb
