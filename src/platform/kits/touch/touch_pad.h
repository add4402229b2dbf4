#pragma once
// Camera drag area: the drag of the finger (or mouse) that pressed it, gathered over a frame,
// in canvas units times `sensitivity`; zero on frames without movement. On desktop, mouse
// look and the right stick add in. Usually invisible (colour alpha 0) behind the buttons.
#include <optional>

#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace nb {

class TouchPad : public Graphic, public PointerHandler {
    NB_COMPONENT(TouchPad)

  public:
    TouchPad() { color = {1, 1, 1, 0}; }

    float sensitivity = 0.1f;

    /// This frame's drag: x right, y up.
    Vec2 value() const { return value_; }
    float horizontal() const { return value_.x; }
    float vertical() const { return value_.y; }
    /// "Horizontal" or "Vertical" (x, y); other names read 0.
    float GetAxis(const std::string& name) const;
    bool held() const { return finger_.has_value(); }

    /// Publishes the drag gathered since the last frame (the kit calls it after the UI events).
    void PublishFrame();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

    static void Describe(TypeBuilder<TouchPad>& t) {
        t.Inherit<Graphic>().Field("sensitivity", &TouchPad::sensitivity);
    }

  private:
    std::optional<int> finger_;
    Vec2 pending_{0, 0};
    Vec2 value_{0, 0};
};

}  // namespace nb
