// An unchanged UI skips its layout; every kind of change is laid out again in the same frame.
#include <string>

#include "../render/gl_fixture.h"
#include "../ui/ui_fixture.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace nb::test {
namespace {

// Starts each test from a scene that is already laid out: a 400 × 300 panel covering 440..840 ×
// 210..510 with a 100 × 50 button covering 590..690 × 335..385 at its centre. The members are
// public and the base ones are re-exported because the functions in kChanges are not members and
// could not reach them otherwise.
class UiChangesTest : public UiFixture {
  public:
    GameObject* panel = nullptr;
    GameObject* button = nullptr;
    // Base members are constructed first, so the engine already exists when this reference is
    // bound.
    UiSystem& ui = UiSystem::Of(engine);

    // The base SetUp has to run first: it creates the canvas, which Widget dereferences as the
    // default parent.
    void SetUp() override {
        UiFixture::SetUp();
        panel = Widget("Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
        button = Widget("Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, panel);
        // Settles the new widgets, so that later passes can only come from what a test does.
        ui.Layout();
    }
    RectTransform& Rect(GameObject* go) { return *go->GetComponent<RectTransform>(); }
    // Raycast finds graphics rather than click handlers, so plain Images without a Button count as
    // hits. Returns null where nothing is hit.
    GameObject* HitAt(Vec2 p) {
        Graphic* g = ui.Raycast(p);
        return g ? &g->gameObject() : nullptr;
    }
    // For objects created inside a change function, whose pointer the separate check function has
    // no way to receive.
    std::string HitNameAt(Vec2 p) {
        GameObject* go = HitAt(p);
        return go ? go->name() : "";
    }
    using UiFixture::canvas;
    using UiFixture::engine;
    using UiFixture::input;
    using UiFixture::Widget;
};

// Plain function pointers suffice because the lambdas capture nothing; all they need comes in
// through the fixture argument.
struct UiChange {
    const char* name;
    void (*change)(UiChangesTest&);
    void (*check)(UiChangesTest&);
};

TEST_F(UiChangesTest, an_unchanged_ui_runs_no_layout_pass) {
    const std::uint64_t passes = ui.layoutPasses();
    for (int i = 0; i < 10; ++i) Frame();
    ui.Layout();
    // Ten frames and a direct call must all find nothing to do, so the counter stays where SetUp
    // left it.
    EXPECT_EQ(ui.layoutPasses(), passes);
    // The last pass still answers: the button sits at the screen centre (1280×720).
    EXPECT_EQ(HitAt({640, 360}), button);
}

// Adds the table row as a parameter to the existing fixture, so each change runs on a fresh scene
// and cannot affect the next.
class UiChangeCase : public UiChangesTest, public ::testing::WithParamInterface<UiChange> {};

TEST_P(UiChangeCase, is_laid_out_the_same_frame) {
    GetParam().change(*this);
    // There is just one layout call between change and check, so a change that goes unnoticed
    // leaves the old geometry and fails the check.
    ui.Layout();
    GetParam().check(*this);
}

// Points are written as offsets from the screen centre (640, 360). Most geometry checks probe a
// spot whose answer differs before and after the change, so stale results cannot pass.
const UiChange kChanges[] = {
    {"size_field",
     [](UiChangesTest& t) {
         t.Rect(t.button).sizeDelta = {300, 50};
     },
     [](UiChangesTest& t) {
         EXPECT_EQ(t.Rect(t.button).size(), Vec2(300, 50));
         // The button now covers x 490..790. At its old width, 760 was on the panel.
         EXPECT_EQ(t.HitAt({640 + 120, 360}), t.button);
     }},
    {"SetSize",
     [](UiChangesTest& t) {
         t.Rect(t.button).SetSize({20, 20});
     },
     [](UiChangesTest& t) {
         // The button shrinks to 630..650, so 670 falls through to the panel.
         EXPECT_EQ(t.HitAt({640 + 30, 360}), t.panel);
     }},
    {"anchored_position",
     [](UiChangesTest& t) {
         t.Rect(t.button).anchoredPosition = {100, 0};
     },
     [](UiChangesTest& t) {
         // Moved by 100, the button covers 690..790, which takes in 770.
         EXPECT_EQ(t.HitAt({640 + 130, 360}), t.button);
     }},
    {"parent_anchors",
     [](UiChangesTest& t) {
         t.Rect(t.panel).anchorMin = t.Rect(t.panel).anchorMax = {0, 0};
         t.Rect(t.panel).pivot = {0, 0};
     },
     [](UiChangesTest& t) {
         // The panel's bottom-left corner is now that of the canvas, where there was nothing to
         // hit before.
         EXPECT_EQ(t.HitAt({5, 5}), t.panel);
     }},
    {"transform_moved_by_a_tween",
     [](UiChangesTest& t) {
         t.button->transform().SetLocalPosition({-150, 0, 0});
     },
     [](UiChangesTest& t) {
         EXPECT_EQ(t.Rect(t.button).anchoredPosition, Vec2(-150, 0));
         EXPECT_EQ(t.HitAt({640 - 150, 360}), t.button);
     }},
    {"deactivated", [](UiChangesTest& t) { t.button->SetActive(false); },
     [](UiChangesTest& t) {
         // Only the panel's Image is left; the canvas itself has no graphic.
         EXPECT_EQ(t.ui.graphicCount(), 1u);
         EXPECT_EQ(t.HitAt({640, 360}), t.panel);
     }},
    {"reactivated",
     [](UiChangesTest& t) {
         t.button->SetActive(false);
         // The hidden state needs a layout of its own. Without it the two SetActive calls could
         // cancel out and the test would prove nothing.
         t.ui.Layout();
         t.button->SetActive(true);
     },
     [](UiChangesTest& t) {
         EXPECT_EQ(t.HitAt({640, 360}), t.button);
     }},
    {"image_disabled", [](UiChangesTest& t) { t.button->GetComponent<Image>()->SetEnabled(false); },
     [](UiChangesTest& t) { EXPECT_EQ(t.ui.graphicCount(), 1u); }},
    {"new_child",
     [](UiChangesTest& t) {
         t.Widget("Badge", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}, t.button);
     },
     [](UiChangesTest& t) {
         EXPECT_EQ(t.HitNameAt({640, 360}), "Badge");
     }},
    {"image_added_later",
     [](UiChangesTest& t) {
         GameObject* go = t.engine.activeScene().CreateObject("Late", &t.panel->transform());
         // The pass runs while the object still has no RectTransform or Image, so adding them
         // afterwards has to count as a change.
         t.ui.Layout();
         go->AddComponent<RectTransform>()->sizeDelta = {10, 10};
         go->AddComponent<Image>();
     },
     [](UiChangesTest& t) {
         EXPECT_EQ(t.HitNameAt({640, 360}), "Late");
     }},
    {"reparented_out", [](UiChangesTest& t) { t.button->transform().SetParent(nullptr); },
     [](UiChangesTest& t) {
         // With no parent the button is no longer under the canvas, so it stops taking hits even
         // though it is still active.
         EXPECT_EQ(t.HitAt({640, 360}), t.panel);
     }},
    {"destroyed", [](UiChangesTest& t) { t.engine.Destroy(t.button); },
     [](UiChangesTest& t) {
         EXPECT_EQ(t.HitAt({640, 360}), t.panel);
     }},
    {"screen_size", [](UiChangesTest& t) { t.input.SetScreenSize(640, 360); },
     [](UiChangesTest& t) {
         // Half the screen size gives a scale of 0.5, so the button covers x 295..345 around the
         // new centre at 320.
         EXPECT_EQ(t.HitAt({320 + 20, 180}), t.button);
     }},
    {"canvas_reference_resolution",
     [](UiChangesTest& t) {
         // The screen stays at 1280×720, so the scale becomes 1280 / 640 = 720 / 360 = 2.
         t.canvas->GetComponent<Canvas>()->referenceResolution = {640, 360};
     },
     [](UiChangesTest& t) { EXPECT_FLOAT_EQ(t.canvas->GetComponent<Canvas>()->scaleFactor(), 2.0f); }},
    {"canvas_deactivated", [](UiChangesTest& t) { t.canvas->SetActive(false); },
     [](UiChangesTest& t) { EXPECT_EQ(t.ui.graphicCount(), 0u); }},
};

// Test names come from the table, so each entry needs a unique name without spaces.
INSTANTIATE_TEST_SUITE_P(Changes, UiChangeCase, ::testing::ValuesIn(kChanges),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiChangesTest, a_slider_value_moves_its_fill_with_nothing_else_changed) {
    GameObject* bar = Widget("Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {200, 20});
    GameObject* fill = Widget("Fill", {0, 0}, {0, 0.5f}, {0, 0}, {0, 0}, bar);
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->value = 0.25f;
    ui.Layout();
    EXPECT_FLOAT_EQ(Rect(fill).size().x, 50);
    // No rect or transform is touched here, so the layout has to notice the slider's value by
    // itself: 0.75 × 200 = 150.
    slider->value = 0.75f;
    ui.Layout();
    EXPECT_FLOAT_EQ(Rect(fill).size().x, 150);
}

// Text is shaped when drawn: a changed string shows in the very next frame.
class UiTextChangeTest : public GlTest {
  protected:
    void SetUp() override { MakeGraphics(320, 180); }
};

TEST_F(UiTextChangeTest, a_changed_text_is_drawn_the_next_frame) {
    Scene& s = engine.activeScene();
    GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* label = s.CreateObject("Label", &canvas->transform());
    auto* text = label->AddComponent<Text>();
    text->text = "I";
    text->fontSize = 100;
    text->alignment = TextAnchor::MiddleLeft;
    label->GetComponent<RectTransform>()->sizeDelta = {1200, 160};
    // Counts the bright pixels along row 90, the middle of the 180-pixel frame, where the centred
    // label is. Wider text lights more columns.
    auto litColumns = [](const Bitmap& f) {
        int lit = 0;
        for (int x = 0; x < 320; ++x)
            if (Luma(f.Pixel(x, 90)) > 0.5f) ++lit;
        return lit;
    };
    const int narrow = litColumns(Draw());
    text->text = "MMMMMMMM";
    const int wide = litColumns(Draw());
    // Guards the ratio below: with no lit column for "I", any lit pixel would pass it.
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow * 3);
}

}  // namespace
}  // namespace nb::test
