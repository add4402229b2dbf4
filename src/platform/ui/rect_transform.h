#pragma once
// 2D layout of a UI object inside its parent's rectangle: anchors (fractions of the parent),
// pivot, anchored position and size delta, as in common engine UIs. It sits beside the
// object's Transform and drives its local position: each layout pass writes
//   localPosition.xy = anchor reference point (relative to the parent's pivot) + anchoredPosition
// in canvas units. When someone else moved the Transform since the last pass (a tween, the
// game), that move is taken over into anchoredPosition first, so both ways of moving a widget
// agree. Local rotation and scale apply around the pivot. Children by index are the
// Transform's children.
#include "platform/core/core.h"

namespace nb {

class RectTransform : public Component {
    NB_COMPONENT(RectTransform)

  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    /// This object's rectangle in its own space: (x, y, width, height), pivot at the origin.
    Vec4 rect() const;
    /// Width and height from the last layout.
    Vec2 size() const { return size_; }
    /// Makes the rectangle `size` large under the current anchors (the "rect layout size").
    void SetSize(const Vec2& size);
    /// Stretches to the parent's full rectangle.
    void Stretch();

    /// Lays this object out in a parent rectangle (parent space, parent pivot at the origin).
    void Layout(const Vec4& parentRect);
    /// For a canvas root: takes `size` as its rectangle, pivot centred, Transform untouched.
    void LayoutAsRoot(const Vec2& size);
    /// Screen-pixel corners (bottom-left, bottom-right, top-right, top-left).
    std::array<Vec2, 4> ScreenCorners() const;
    /// Whether a screen pixel falls inside the rectangle (rotation and scale included).
    bool Contains(const Vec2& screenPoint) const;
    /// A screen pixel in this object's rect space (pivot at the origin).
    Vec2 ScreenToLocal(const Vec2& screenPoint) const;

    static void Describe(TypeBuilder<RectTransform>& t) {
        t.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    }

  private:
    Vec2 size_{100, 100};
    Vec2 parentSize_{0, 0};
    Vec2 written_{0, 0};
    bool laidOut_ = false;
};

}  // namespace nb
