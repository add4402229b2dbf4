// The UI lays out only canvases, yet everything in them that changed is laid out again the same
// frame, and canvases keep their drawing order.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

using namespace nb;

namespace {

/// Writes into the UI during Update, as game code does (a HUD counter, a bar).
class HudWriter : public Component {
    NB_COMPONENT(HudWriter)
  public:
    // Borrowed pointers that Update uses without a null check, so both must be set before the
    // first frame runs.
    RectTransform* bar = nullptr;
    Text* label = nullptr;
    // Counts Update calls, so the nth frame writes a width of 10 * n and the text "score n".
    int frame = 0;
    void Update() override {
        ++frame;
        bar->sizeDelta = {10.0f * static_cast<float>(frame), 20};
        label->text = "score " + std::to_string(frame);
    }
};

// Adds the RectTransform and returns the object, leaving the caller to add the graphic that draws
// in it.
GameObject* Widget(Scene& s, const std::string& name, Transform& parent, Vec2 size) {
    GameObject* go = s.CreateObject(name, &parent);
    go->AddComponent<RectTransform>()->sizeDelta = size;
    return go;
}

class UiLayout : public ::testing::Test {
  protected:
    // Declared first because the references below are initialised from it, and members are built
    // in declaration order.
    Engine engine;
    Input& input = Input::Of(engine);
    Scene& scene = engine.activeScene();
    UiSystem& ui = UiSystem::Of(engine);
};

TEST_F(UiLayout, a_size_or_text_written_in_update_is_laid_out_the_same_frame) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    // The starting width of 10 is also what the first Update writes; frames 2 and 3, at 20 and 30,
    // are the ones that need a new layout.
    GameObject* bar = Widget(scene, "Bar", canvas->transform(), {10, 20});
    bar->AddComponent<Image>();
    GameObject* label = Widget(scene, "Label", canvas->transform(), {400, 40});
    auto* text = label->AddComponent<Text>();
    auto* writer = scene.CreateObject("Writer")->AddComponent<HudWriter>();
    writer->bar = bar->GetComponent<RectTransform>();
    writer->label = text;
    for (int f = 1; f <= 3; ++f) {
        engine.Frame(1.0f / 60);
        ui.Layout();  // the render phase's layout
        EXPECT_EQ(bar->GetComponent<RectTransform>()->size(), Vec2(10.0f * static_cast<float>(f), 20));
        EXPECT_EQ(text->text, "score " + std::to_string(f));
        // The laid-out lines are compared only when the text has a font to use; size and string
        // are checked either way.
        if (text->UsedFont()) {
            const TextLayout lay = text->Layout();
            ASSERT_FALSE(lay.lines.empty());
            // Building the digit from '0' + f works for single digits only, which the loop's limit
            // of 3 respects.
            EXPECT_EQ(lay.lines[0].text, U"score " + std::u32string(1, static_cast<char32_t>('0' + f)));
        }
    }
}

TEST_F(UiLayout, canvases_join_and_leave_with_activation_and_keep_their_order) {
    // Fixes the centre of the screen at (640, 360), the point that the raycasts below aim at.
    input.SetScreenSize(1280, 720);
    // Each canvas gets one panel as a direct child, so the parent of the graphic that was hit
    // tells which canvas is on top.
    const auto make = [&](const std::string& name, int order) {
        GameObject* go = scene.CreateObject(name);
        go->AddComponent<Canvas>()->sortingOrder = order;
        Widget(scene, name + "Panel", go->transform(), {100, 100})->AddComponent<Image>();
        return go;
    };
    GameObject* front = make("Front", 5);
    GameObject* backA = make("BackA", 0);
    GameObject* backB = make("BackB", 0);
    ui.Layout();
    EXPECT_EQ(ui.graphicCount(), 3u);
    // All three panels overlap at the centre: the highest sorting order is on top.
    Graphic* top = ui.Raycast({640, 360});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(&top->transform().parent()->gameObject(), front);

    // Deactivating the object removes its panel from the next layout, taking the count from 3 to 2
    // and uncovering the two canvases that share order 0.
    front->SetActive(false);
    ui.Layout();
    EXPECT_EQ(ui.graphicCount(), 2u);
    // Same sorting order: scene order decides, so the later sibling is drawn last (on top).
    EXPECT_EQ(&ui.Raycast({640, 360})->transform().parent()->gameObject(), backB);
    // Puts BackB ahead of BackA in the scene, so BackA is now drawn last and takes the hit.
    backB->transform().SetSiblingIndex(0);
    ui.Layout();
    EXPECT_EQ(&ui.Raycast({640, 360})->transform().parent()->gameObject(), backA);

    // Here only the Canvas component is switched off while its object stays active; its panel must
    // leave the layout all the same.
    backA->GetComponent<Canvas>()->SetEnabled(false);
    ui.Layout();
    EXPECT_EQ(ui.graphicCount(), 1u);
    engine.Destroy(backB);
    // A frame runs before the count so that the destruction has been carried out. BackA is
    // disabled and Front inactive, which leaves 0.
    engine.Frame(1.0f / 60);
    ui.Layout();
    EXPECT_EQ(ui.graphicCount(), 0u);
    front->SetActive(true);
    ui.Layout();
    EXPECT_EQ(ui.graphicCount(), 1u);
}

TEST_F(UiLayout, a_screen_size_change_refits_the_canvas_the_same_frame) {
    GameObject* canvas = scene.CreateObject("Canvas");
    auto* c = canvas->AddComponent<Canvas>();
    GameObject* full = Widget(scene, "Full", canvas->transform(), {0, 0});
    // With stretched anchors the widget takes its size from the canvas, so it reveals whether the
    // canvas was fitted again.
    full->GetComponent<RectTransform>()->Stretch();
    input.SetScreenSize(1280, 720);
    ui.Layout();
    EXPECT_EQ(full->GetComponent<RectTransform>()->size(), Vec2(1280, 720));
    input.SetScreenSize(2560, 720);
    ui.Layout();
    // Canvas units times the scale factor give pixels, so the product must be 2560 whatever scale
    // the canvas chose for the wider screen.
    EXPECT_NEAR(full->GetComponent<RectTransform>()->size().x * c->scaleFactor(), 2560, 1e-2f);
}

}  // namespace
