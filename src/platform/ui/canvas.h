#pragma once
// Root of a screen-space UI. It scales its subtree from a reference resolution to the screen
// (blending width and height matching) and places its own Transform so that canvas units map
// to screen pixels: the canvas centre at the screen centre, scaled by `scaleFactor()`.
// Canvases draw over the 3D view in order of `sortingOrder`, then in scene order.
#include "platform/core/core.h"

namespace nb {

class Canvas : public Component {
    NB_COMPONENT(Canvas)

  public:
    Vec2 referenceResolution{1280, 720};
    /// 0 matches the width, 1 the height, in between a logarithmic blend.
    float matchWidthOrHeight = 0.5f;
    /// Off: one canvas unit is one pixel.
    bool scaleWithScreenSize = true;
    int sortingOrder = 0;

    /// Screen pixels per canvas unit from the last layout.
    float scaleFactor() const { return scale_; }
    /// Canvas size in canvas units from the last layout.
    Vec2 size() const { return size_; }
    /// Computes the scale for a screen and places the canvas Transform.
    void Fit(int screenWidth, int screenHeight);

    ~Canvas() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Canvas>& t) {
        t.Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
            .Field("sortingOrder", &Canvas::sortingOrder);
    }

  private:
    float scale_ = 1;
    Vec2 size_{1280, 720};
    bool listed_ = false;  // known to the UI, which lays out only the canvases it knows
};

}  // namespace nb
