#pragma once
// Base of everything the UI draws (Image, Text, touch widgets). A graphic fills its object's
// RectTransform; raycast targets take pointer presses for their object or its parents.
#include "platform/core/core.h"
#include "platform/render/sprite_batch.h"
#include "platform/ui/rect_transform.h"

namespace nb {

class UiSystem;

/// What a graphic needs while drawing.
struct UiDrawContext {
    UiSystem& ui;
    /// Screen pixels per canvas unit of the canvas being drawn.
    float canvasScale = 1;
};

class Graphic : public Component {
    NB_COMPONENT(Graphic)

  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    /// Colour multiplied in by a Button or Slider (pressed and disabled looks).
    Color tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }
    Color DrawColor() const { return color * tint_; }
    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }

    /// Adds this graphic's triangles (screen pixels) to the batch.
    virtual void Populate(SpriteBatch& batch, const UiDrawContext& ctx);
    void Awake() override;

    static void Describe(TypeBuilder<Graphic>& t) {
        t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }

  private:
    Color tint_{1, 1, 1, 1};
};

}  // namespace nb
