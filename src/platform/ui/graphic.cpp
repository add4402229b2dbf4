/*
 * Gives each graphic a RectTransform if it lacks one, and by default fills that rectangle with one
 * tinted quad.
 */
#include "platform/ui/graphic.h"

#include "platform/ui/ui_system.h"

namespace nb {

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    UiSystem::Of(engine());
}

void Graphic::Populate(SpriteBatch& batch, const UiDrawContext&) {
    if (auto* rt = rectTransform()) batch.Quad(rt->ScreenCorners(), {0, 0, 1, 1}, DrawColor());
}

}  // namespace nb
