// A banner ad on the top edge would cover the health bar, the counters and the mini-map: the
// HUD's top row moves down by the banner's height while one shows. The banner and the HUD are
// both scaled by the screen's height, so one offset in canvas units fits every screen shape.
#include "level/ad_announcements.h"
#include "level/hud.h"
#include "platform/ui/rect_transform.h"

namespace {

/// The controls layer's children pinned to the top edge.
bool PinnedToTop(const nb::RectTransform& rt) {
    return rt.anchorMin.y >= 1 && rt.anchorMax.y >= 1;
}

}  // namespace

float AdAnnouncements::TopBannerHeight(nb::Engine& engine) {
    AdAnnouncements* ads = engine.services().Get<AdAnnouncements>();
    return ads && ads->topBannerHeight ? ads->topBannerHeight() : 0.0f;
}

void HUD::KeepBelowTopBanner() {
    const float inset = AdAnnouncements::TopBannerHeight(engine());
    if (inset == topBannerInset_) return;
    if (topRow_.empty() && transform().childCount() > 0) {
        // Authored positions, read once, before any offset was applied.
        for (nb::Transform* t : transform().GetChild(0)->children()) {
            auto* rt = t->gameObject().GetComponent<nb::RectTransform>();
            if (rt && PinnedToTop(*rt)) topRow_.emplace_back(&t->gameObject(), rt->anchoredPosition.y);
        }
    }
    topBannerInset_ = inset;
    for (auto& [object, authoredY] : topRow_) {
        nb::GameObject* o = object.Get();
        if (!o) continue;
        if (auto* rt = o->GetComponent<nb::RectTransform>()) rt->anchoredPosition.y = authoredY - inset;
    }
}
