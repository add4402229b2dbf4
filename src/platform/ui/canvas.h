#pragma once
// Root of a screen-space UI. It scales its subtree from a reference resolution to the screen
// (blending width and height matching) and places its own Transform so that canvas units map
// to screen pixels: the canvas centre at the centre of the screen's safe area (inside notches
// and rounded corners, Input::safeAreaInsets), scaled by `scaleFactor()`.
//
// With `referenceDpi` set and the display's DPI known, the scale follows the display, so that
// controls keep one size under the thumb (one canvas unit is 1/referenceDpi inch), within
// limits: never larger than the resolution's own scale (a layout made for the reference
// stays on screen) and at most `physicalLimit` times smaller (a tablet's dialogs do not turn
// tiny).
#include "platform/core/core.h"
#include "platform/input/input.h"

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
    /// Lay out inside the safe area (off: the whole screen, e.g. for a backdrop).
    bool respectSafeArea = true;
    /// Canvas units per inch on a display of known DPI; 0 sizes by resolution only.
    float referenceDpi = 0;
    /// How many times smaller than the resolution's scale the DPI may make it (>= 1).
    float physicalLimit = 1.5f;

    /// Screen pixels per canvas unit from the last layout.
    float scaleFactor() const { return scale_; }
    /// Canvas size in canvas units from the last layout.
    Vec2 size() const { return size_; }
    /// Computes the scale for a screen and places the canvas Transform (safe area and DPI from
    /// the engine's Input, when there is one).
    void Fit(int screenWidth, int screenHeight);
    /// The same for explicit insets and DPI (0: unknown).
    void Fit(int screenWidth, int screenHeight, const ScreenInsets& insets, float dpi);

    ~Canvas() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Canvas>& t) {
        t.Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
            .Field("sortingOrder", &Canvas::sortingOrder)
            .Field("respectSafeArea", &Canvas::respectSafeArea)
            .Field("referenceDpi", &Canvas::referenceDpi)
            .Field("physicalLimit", &Canvas::physicalLimit);
    }

  private:
    float scale_ = 1;
    Vec2 size_{1280, 720};
    bool listed_ = false;  // known to the UI, which lays out only the canvases it knows
};

}  // namespace nb
