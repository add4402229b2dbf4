#pragma once
// A canvas in a headless engine (no GL needed), widgets built in code, and scripted pointers.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace nb::test {

class UiFixture : public ::testing::Test {
  protected:
    Engine engine;
    Input& input = Input::Of(engine);
    GameObject* canvas = nullptr;

    void SetUp() override {
        canvas = engine.activeScene().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    /// A widget under `parent` (the canvas by default) with an Image as its raycast target.
    GameObject* Widget(const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
                       GameObject* parent = nullptr) {
        GameObject* go = engine.activeScene().CreateObject(name, &(parent ? parent : canvas)->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        go->AddComponent<Image>();
        return go;
    }
    void Frame() { engine.Frame(1.0f / 60.0f); }
    void Tap(Vec2 p, int finger = 1) {
        input.Feed(InputEvent::Touch(InputEvent::Type::TouchDown, finger, p));
        Frame();
        input.Feed(InputEvent::Touch(InputEvent::Type::TouchUp, finger, p));
        Frame();
    }
};

}  // namespace nb::test
