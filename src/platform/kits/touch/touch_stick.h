#pragma once
// On-screen movement stick: the first finger (or mouse) pressed on it steers; the offset from
// the stick's centre, over its radius, gives the two axes (-1..1, up and right positive),
// with a small dead zone. Let go, and both return to zero. The desktop bindings of the same
// axis names add in (the larger deflection wins). Drawn as a translucent ring and knob.
#include <optional>
#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace nb {

class TouchStick : public Graphic, public PointerHandler {
    NB_COMPONENT(TouchStick)

  public:
    TouchStick() { color = {1, 1, 1, 0.35f}; }

    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    /// Radius in canvas units; 0 means half the rectangle's width.
    float radius = 0;
    /// Share of the radius that still reads as zero.
    float deadZone = 0.08f;

    /// The axis by name: touch and desktop bindings together; other names read the desktop
    /// binding of that name (or 0).
    float GetAxis(const std::string& name) const;
    /// The touch share only.
    float TouchAxis(const std::string& name) const;
    Vec2 value() const { return value_; }
    bool held() const { return finger_.has_value(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void Populate(SpriteBatch& batch, const UiDrawContext& ctx) override;

    static void Describe(TypeBuilder<TouchStick>& t) {
        t.Inherit<Graphic>()
            .Field("horizontalAxis", &TouchStick::horizontalAxis)
            .Field("verticalAxis", &TouchStick::verticalAxis)
            .Field("radius", &TouchStick::radius)
            .Field("deadZone", &TouchStick::deadZone);
    }

  private:
    void Steer(const Vec2& screen);
    std::optional<int> finger_;
    Vec2 value_{0, 0};
};

}  // namespace nb
