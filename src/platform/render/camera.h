#pragma once
// A view into the world. Cameras draw in order of `depth` (higher on top), each into its
// viewport rectangle of the screen or into a named render texture (mini-maps). Only objects
// whose layer is in `cullingMask` are drawn.
#include <string>

#include "platform/core/core.h"

namespace nb {

class Camera : public Component {
    NB_COMPONENT(Camera)

  public:
    enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    /// Viewport: x, y, width, height as fractions of the target (0..1, from the bottom-left).
    Vec4 rect{0, 0, 1, 1};
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    LayerMask cullingMask;
    bool orthographic = false;
    /// Half the view height in metres, for orthographic cameras.
    float orthographicSize = 5;
    /// Name of the render texture drawn into; empty draws to the screen.
    std::string targetTexture;
    int targetWidth = 256;
    int targetHeight = 256;

    /// World to view space (left-handed: +z ahead of the camera).
    Mat4 ViewMatrix() const;
    /// View to GL clip space; the one place where our left-handed view meets GL's clip space.
    Mat4 ProjectionMatrix(float aspect) const;
    /// Pixel size of the viewport (screen size from the Input service, or the texture's).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    /// x, y in 0..1 of the viewport, z = distance ahead of the camera.
    Vec3 WorldToViewportPoint(const Vec3& p) const;
    /// x, y in screen pixels from the bottom-left, z = distance ahead.
    Vec3 WorldToScreenPoint(const Vec3& p) const;
    /// Origin and unit direction of the ray through a screen pixel.
    std::pair<Vec3, Vec3> ScreenPointToRay(const Vec2& pixel) const;

    /// The enabled camera tagged "MainCamera" (active scene first), or nullptr.
    static Camera* Main(Engine& engine);

    static void Describe(TypeBuilder<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Field("depth", &Camera::depth)
            .Field("rect", &Camera::rect)
            .Field("clearFlags", &Camera::clearFlags)
            .Field("backgroundColor", &Camera::backgroundColor)
            .Field("cullingMask", &Camera::cullingMask)
            .Field("orthographic", &Camera::orthographic)
            .Field("orthographicSize", &Camera::orthographicSize)
            .Field("targetTexture", &Camera::targetTexture)
            .Field("targetWidth", &Camera::targetWidth)
            .Field("targetHeight", &Camera::targetHeight);
    }
};

template <>
struct EnumNames<Camera::ClearFlags> {
    static std::vector<std::pair<std::string_view, Camera::ClearFlags>> Get() {
        return {{"Skybox", Camera::ClearFlags::Skybox},
                {"SolidColor", Camera::ClearFlags::SolidColor},
                {"Depth", Camera::ClearFlags::Depth},
                {"Nothing", Camera::ClearFlags::Nothing}};
    }
};

}  // namespace nb
