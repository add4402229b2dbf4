/*
 * Turns anchors, pivot and size delta into a rectangle and a local position, and tests screen
 * points against it. Layout stores the parent's size and the resulting size; SetSize and rect then
 * work from those, so their answers belong to the last pass. Screen queries go through the
 * Transform's world matrix.
 */
#include "platform/ui/rect_transform.h"

namespace nb {

Vec4 RectTransform::rect() const {
    return {-pivot.x * size_.x, -pivot.y * size_.y, size_.x, size_.y};
}

void RectTransform::SetSize(const Vec2& s) {
    // Layout's size formula solved backwards: under a parent 200 wide with anchors 0 and 1, asking
    // for 150 stores -50.
    sizeDelta = s - parentSize_ * (anchorMax - anchorMin);
    size_ = s;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

void RectTransform::Layout(const Vec4& parentRect) {
    const Vec2 pSize(parentRect.z, parentRect.w);
    const Vec2 pMin(parentRect.x, parentRect.y);
    parentSize_ = pSize;
    size_ = pSize * (anchorMax - anchorMin) + sizeDelta;
    const Vec2 anchorRef = pMin + pSize * glm::mix(anchorMin, anchorMax, pivot);
    Transform& t = transform();
    const Vec3 lp = t.localPosition();
    // Skipped on the first pass, when written_ holds nothing yet and the Transform's starting
    // position would replace the configured anchoredPosition.
    if (laidOut_ && Vec2(lp) != written_) anchoredPosition = Vec2(lp) - anchorRef;
    const Vec2 want = anchorRef + anchoredPosition;
    if (Vec2(lp) != want) t.SetLocalPosition({want.x, want.y, lp.z});
    written_ = want;
    laidOut_ = true;
}

void RectTransform::LayoutAsRoot(const Vec2& s) {
    pivot = {0.5f, 0.5f};
    anchorMin = anchorMax = {0.5f, 0.5f};
    sizeDelta = s;
    anchoredPosition = {0, 0};
    parentSize_ = s;
    size_ = s;
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    const Vec4 r = rect();
    const Mat4& m = transform().localToWorldMatrix();
    const auto at = [&](float x, float y) { return Vec2(m * Vec4(x, y, 0, 1)); };
    return {at(r.x, r.y), at(r.x + r.z, r.y), at(r.x + r.z, r.y + r.w), at(r.x, r.y + r.w)};
}

Vec2 RectTransform::ScreenToLocal(const Vec2& p) const {
    // The UI lives in the z = 0 plane; invert the 2D part of the world matrix.
    const Mat4& m = transform().localToWorldMatrix();
    const glm::mat2 a{Vec2(m[0]), Vec2(m[1])};
    const float det = glm::determinant(a);
    // A zero scale has no inverse; the far-off point falls outside any ordinary rectangle.
    if (std::fabs(det) < 1e-12f) return {1e30f, 1e30f};
    return glm::inverse(a) * (p - Vec2(m[3]));
}

bool RectTransform::Contains(const Vec2& p) const {
    const Vec2 l = ScreenToLocal(p);
    const Vec4 r = rect();
    // Half-open, so a point on the edge shared by two neighbours hits just one.
    return l.x >= r.x && l.x < r.x + r.z && l.y >= r.y && l.y < r.y + r.w;
}

}  // namespace nb
