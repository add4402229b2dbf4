#pragma once
// A value between a minimum and a maximum shown by a fill rectangle (and an optional handle);
// dragging it sets the value when interactable. Values set from code are clamped.
#include <functional>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace nb {

class Slider : public Component, public PointerHandler {
    NB_COMPONENT(Slider)

  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    Direction direction = Direction::LeftToRight;
    /// Stretched from the start to the value.
    Ref<RectTransform> fillRect;
    /// Placed at the value.
    Ref<RectTransform> handleRect;

    void SetValue(float v);
    /// 0..1 position of the value between min and max.
    float normalizedValue() const;
    void AddListener(std::function<void(float)> f) { listeners_.push_back(std::move(f)); }
    /// Clamps the value and moves the fill and handle (the UI does it before layout).
    void UpdateVisuals();

    void Awake() override;
    void OnPointerDown(const PointerEvent& e) override { DragTo(e.position); }
    void OnDrag(const PointerEvent& e) override { DragTo(e.position); }
    bool AcceptsPointer() const override { return interactable && IsActiveAndEnabled(); }

    static void Describe(TypeBuilder<Slider>& t) {
        t.Field("minValue", &Slider::minValue)
            .Field("maxValue", &Slider::maxValue)
            .Field("value", &Slider::value)
            .Field("wholeNumbers", &Slider::wholeNumbers)
            .Field("interactable", &Slider::interactable)
            .Field("direction", &Slider::direction)
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect);
    }

  private:
    void DragTo(const Vec2& screen);
    float Clamped(float v) const;
    std::vector<std::function<void(float)>> listeners_;
};

template <>
struct EnumNames<Slider::Direction> {
    static std::vector<std::pair<std::string_view, Slider::Direction>> Get() {
        return {{"LeftToRight", Slider::Direction::LeftToRight},
                {"RightToLeft", Slider::Direction::RightToLeft},
                {"BottomToTop", Slider::Direction::BottomToTop},
                {"TopToBottom", Slider::Direction::TopToBottom}};
    }
};

}  // namespace nb
