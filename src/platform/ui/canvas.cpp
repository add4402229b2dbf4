#include "platform/ui/canvas.h"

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
    const float w = static_cast<float>(std::max(1, screenWidth));
    const float h = static_cast<float>(std::max(1, screenHeight));
    scale_ = 1;
    if (scaleWithScreenSize && referenceResolution.x > 0 && referenceResolution.y > 0) {
        const float lw = std::log2(w / referenceResolution.x);
        const float lh = std::log2(h / referenceResolution.y);
        scale_ = std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
    }
    size_ = {w / scale_, h / scale_};
    Transform& t = transform();
    const Vec3 pos(w * 0.5f, h * 0.5f, 0);
    if (t.position() != pos) t.SetPosition(pos);
    if (t.rotation() != kIdentity) t.SetRotation(kIdentity);
    const Vec3 sc(scale_, scale_, 1);
    if (t.localScale() != sc) t.SetLocalScale(sc);
    if (auto* rt = GetComponent<RectTransform>()) rt->LayoutAsRoot(size_);
}

}  // namespace nb
