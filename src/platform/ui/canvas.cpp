/*
 * Fits a UI root to the screen and keeps the UI's list of canvases in step with the enabled state.
 * Fit takes the safe area, derives a scale from resolution and DPI, then places the Transform and
 * lays out the RectTransform in canvas units.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace nb {

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    UiSystem::Of(engine());
}

// The UI lays out only the canvases it was told about, never the whole scene.
void Canvas::OnEnable() {
    UiSystem::Of(engine()).AddCanvas(*this);
    // Tells the destructor whether there is still an entry to remove.
    listed_ = true;
}

void Canvas::OnDisable() {
    if (auto* ui = engine().services().Get<UiSystem>()) ui->RemoveCanvas(*this);
    listed_ = false;
}

Canvas::~Canvas() {
    // A canvas dropped without its hooks (a scene cut loose) must not stay on the UI's list.
    if (!listed_) return;
    if (auto* ui = engine().services().Get<UiSystem>()) ui->RemoveCanvas(*this);
}

void Canvas::Fit(int screenWidth, int screenHeight) {
    const Input* in = engine().services().Get<Input>();
    Fit(screenWidth, screenHeight, in ? in->safeAreaInsets() : ScreenInsets{}, in ? in->displayDpi() : 0);
}

void Canvas::Fit(int screenWidth, int screenHeight, const ScreenInsets& insets, float dpi) {
    // At least one pixel, so the logarithms and divisions below stay finite.
    const float sw = static_cast<float>(std::max(1, screenWidth));
    const float sh = static_cast<float>(std::max(1, screenHeight));
    const ScreenInsets in = respectSafeArea ? insets : ScreenInsets{};
    const float w = std::max(1.0f, sw - in.left - in.right);
    const float h = std::max(1.0f, sh - in.bottom - in.top);
    scale_ = 1;
    if (scaleWithScreenSize && referenceResolution.x > 0 && referenceResolution.y > 0) {
        const float lw = std::log2(w / referenceResolution.x);
        const float lh = std::log2(h / referenceResolution.y);
        // Blending logarithms makes doubling and halving cancel out. For a 1280x720 reference on
        // 2560x720, lw = 1 and lh = 0, so a match of 0.5 gives 2^0.5, about 1.41.
        scale_ = std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
        if (referenceDpi > 0 && dpi > 0 && std::isfinite(physicalLimit)) {
            const float limit = std::max(1.0f, physicalLimit);
            // With a scale of 3 and a limit of 1.5 the result stays within 2..3: 400 dpi over a
            // reference of 160 gives 2.5, while 240 dpi gives 1.5 and is raised to 2.
            scale_ = std::clamp(dpi / referenceDpi, scale_ / limit, scale_);
        }
    }
    size_ = {w / scale_, h / scale_};
    Transform& t = transform();
    const Vec3 pos(in.left + w * 0.5f, in.bottom + h * 0.5f, 0);
    if (t.position() != pos) t.SetPosition(pos);
    if (t.rotation() != kIdentity) t.SetRotation(kIdentity);
    const Vec3 sc(scale_, scale_, 1);
    if (t.localScale() != sc) t.SetLocalScale(sc);
    if (auto* rt = GetComponent<RectTransform>()) rt->LayoutAsRoot(size_);
}

}  // namespace nb
