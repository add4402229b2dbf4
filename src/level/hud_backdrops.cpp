// The HUD is laid out inside the safe area, so a dialog's backdrop stretched over the canvas
// alone would leave the strip beside a notch bright while the rest of the level is dimmed.
// Each backdrop reaches past the canvas edges by the screen's insets, in canvas units.
#include "level/hud.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

void HUD::StretchBackdropsOverInsets() {
    const nb::Canvas* canvas = GetComponent<nb::Canvas>();
    const nb::Input* input = engine().services().Get<nb::Input>();
    if (!canvas || !input || transform().childCount() < 2) return;
    const float scale = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    const nb::ScreenInsets px = input->safeAreaInsets();
    const nb::ScreenInsets in{px.left / scale, px.bottom / scale, px.right / scale, px.top / scale};
    if (in == backdropInsets_) return;
    backdropInsets_ = in;
    for (nb::Transform* dialog : transform().GetChild(1)->children()) {
        nb::Transform* backdrop = dialog->Find("Backdrop");
        auto* rt = backdrop ? backdrop->gameObject().GetComponent<nb::RectTransform>() : nullptr;
        if (!rt) continue;
        // Stretched with a centred pivot: the size grows by both insets of an axis and the
        // centre moves by half their difference.
        rt->sizeDelta = {in.left + in.right, in.bottom + in.top};
        rt->anchoredPosition = {(in.right - in.left) / 2, (in.top - in.bottom) / 2};
    }
}
