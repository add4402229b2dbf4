/*
 * Tests hit testing, canvas scaling, button clicks, sliders and text layout in a headless engine,
 * on the canvas the fixture creates. A test sets widget or canvas fields directly, then calls
 * UiSystem::Layout or runs a frame, and reads back the object under a point, a size, a scale or a
 * log line. Pointer events are fed first and followed by a Frame, so a press and its release are
 * seen in separate frames. Pointer positions are screen pixels with y growing upwards, while
 * widget sizes and offsets are in canvas reference units.
 */
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace nb::test {
namespace {

// Receives the calls that button entries make by name. Keeping the arguments in a list lets one
// comparison check how often Hit ran, in what order and with which values.
class ClickProbe : public Component {
    NB_COMPONENT(ClickProbe)
  public:
    std::vector<int> hits;
    int plain = 0;
    void Hit(int level) { hits.push_back(level); }
    void Plain() { ++plain; }
    // The strings registered here are what the onClick entries look up, so they must match the
    // names used in the tests. One method takes an int and the other takes nothing, which covers
    // both shapes of call.
    static void Describe(TypeBuilder<ClickProbe>& t) {
        t.Method("Hit", &ClickProbe::Hit).Method("Plain", &ClickProbe::Plain);
    }
};

TEST_F(UiFixture,
       button_at_top_right_anchor_is_hit_at_its_centre_and_missed_just_outside_at_any_screen_size) {
    // Anchor and pivot are both the top-right corner, so the offset of -20 puts the button's right
    // edge at 1280 - 20 = 1260 and its top at 720 - 20 = 700.
    GameObject* b = Widget("Pause", {1, 1}, {1, 1}, {-20, -20}, {100, 50});
    b->AddComponent<Button>();
    // In reference units the button spans x 1160..1260, y 650..700; the canvas scales with the screen.
    struct Screen {
        int w, h;
        float scale;
    };
    // All three screens are 16:9, so the width and height ratios agree (2560 / 1280 = 1440 / 720 =
    // 2) and the expected scale does not depend on how the canvas weighs them.
    for (const Screen s : {Screen{1280, 720, 1}, Screen{2560, 1440, 2}, Screen{640, 360, 0.5f}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        input.SetScreenSize(s.w, s.h);
        UiSystem& ui = UiSystem::Of(engine);
        // The layout has to run after the size change, so that the queries below see the button at
        // its new place.
        ui.Layout();
        const float k = s.scale;
        EXPECT_EQ(ui.HandlerObjectAt({1210 * k, 675 * k}), b);
        // Half a pixel inside the bottom-left corner must still hit.
        EXPECT_EQ(ui.HandlerObjectAt({1160 * k + 0.5f, 650 * k + 0.5f}), b);
        // The misses are one whole pixel outside each edge and are not multiplied by k: at scale 2
        // the left edge is at 2320, so 2319 must already miss.
        EXPECT_EQ(ui.HandlerObjectAt({1160 * k - 1, 675 * k}), nullptr);
        EXPECT_EQ(ui.HandlerObjectAt({1260 * k + 1, 675 * k}), nullptr);
        EXPECT_EQ(ui.HandlerObjectAt({1210 * k, 700 * k + 1}), nullptr);
        EXPECT_EQ(ui.HandlerObjectAt({1210 * k, 650 * k - 1}), nullptr);
    }
}

TEST_F(UiFixture, canvas_blends_width_and_height_matching_for_other_aspects) {
    auto* c = canvas->GetComponent<Canvas>();
    input.SetScreenSize(1920, 720);  // 1.5× wider, same height
    UiSystem::Of(engine).Layout();
    // The width ratio is 1.5 and the height ratio 1. Equal weights give 1.5^0.5 × 1^0.5 ≈ 1.225, a
    // geometric blend; a plain average would give 1.25 and fail.
    EXPECT_NEAR(c->scaleFactor(), std::sqrt(1.5f), 1e-4f);
    c->matchWidthOrHeight = 1;
    UiSystem::Of(engine).Layout();
    // With all the weight on height the scale is 720 / 720 = 1, and the canvas is then 1920 / 1
    // units wide.
    EXPECT_NEAR(c->scaleFactor(), 1, 1e-5f);
    EXPECT_NEAR(c->size().x, 1920, 0.01f);
}

TEST_F(UiFixture, click_calls_the_named_method_with_its_argument_and_disabled_buttons_do_not) {
    GameObject* target = engine.activeScene().CreateObject("Menu");
    auto* probe = target->AddComponent<ClickProbe>();
    // Centred on the 1280×720 screen, the button covers 540..740 × 320..400, so a tap at (640,
    // 360) lands on it.
    GameObject* go = Widget("Level3", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 80});
    auto* button = go->AddComponent<Button>();
    button->onClick.push_back(
        {.target = target, .component = "ClickProbe", .method = "Hit", .argument = {3}});
    button->onClick.push_back({.target = target, .component = "", .method = "Plain", .argument = {}});
    int listened = 0;
    // The listener counts clicks without any lookup by name, so a failure here can be told apart
    // from a failure to find a method.
    button->AddListener([&] { ++listened; });

    Tap({640, 360});
    EXPECT_EQ(probe->hits, std::vector<int>{3});
    EXPECT_EQ(probe->plain, 1);
    EXPECT_EQ(listened, 1);

    // Mouse clicks work the same way; a press released off the button is no click.
    input.Feed(InputEvent::Mouse(InputEvent::Type::MouseDown, 0, {640, 360}));
    // The press gets a frame of its own before the release, as in Tap.
    Frame();
    input.Feed(InputEvent::Mouse(InputEvent::Type::MouseUp, 0, {640, 360}));
    Frame();
    EXPECT_EQ(probe->hits.size(), 2u);
    input.Feed(InputEvent::Touch(InputEvent::Type::TouchDown, 2, {640, 360}));
    Frame();
    EXPECT_TRUE(button->pressed());
    // (100, 100) is well outside the button, so the release there must leave the count at two: one
    // from the tap and one from the mouse.
    input.Feed(InputEvent::Touch(InputEvent::Type::TouchMove, 2, {100, 100}));
    Frame();
    input.Feed(InputEvent::Touch(InputEvent::Type::TouchUp, 2, {100, 100}));
    Frame();
    EXPECT_EQ(probe->hits.size(), 2u);

    button->interactable = false;
    Tap({640, 360});
    EXPECT_EQ(probe->hits.size(), 2u);
    // Still two: neither the press released elsewhere nor the tap on the disabled button reached
    // the listener.
    EXPECT_EQ(listened, 2);
    UiSystem::Of(engine).Layout();
    EXPECT_EQ(go->GetComponent<Image>()->tint(), button->disabledColor);

    // Hidden panels take no presses.
    button->interactable = true;
    // The button is interactable again, so only the inactive object can explain why the next tap
    // does nothing.
    go->SetActive(false);
    Tap({640, 360});
    EXPECT_EQ(probe->hits.size(), 2u);
}

TEST_F(UiFixture, broken_on_click_entries_are_logged_and_the_rest_still_run) {
    GameObject* target = engine.activeScene().CreateObject("Menu");
    auto* probe = target->AddComponent<ClickProbe>();
    auto* button = Widget("B", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 80})->AddComponent<Button>();
    // The three broken entries come before the good one: an unknown method, an unknown component
    // and a null target. The 7 can only arrive if a failed entry does not end the loop.
    button->onClick.push_back({.target = target, .component = "ClickProbe", .method = "Fly", .argument = {}});
    button->onClick.push_back({.target = target, .component = "Nope", .method = "Hit", .argument = {}});
    button->onClick.push_back(
        {.target = nullptr, .component = "ClickProbe", .method = "Hit", .argument = {}});
    button->onClick.push_back(
        {.target = target, .component = "ClickProbe", .method = "Hit", .argument = {7}});
    // The capture starts before the tap because the entries are resolved when the click runs, not
    // when they are added.
    LogCapture cap;
    Tap({640, 360});
    EXPECT_TRUE(cap.Contains("ClickProbe has no method 'Fly'"));
    EXPECT_TRUE(cap.Contains("has no component Nope"));
    EXPECT_TRUE(cap.Contains("target is missing"));
    EXPECT_EQ(probe->hits, std::vector<int>{7});
}

TEST_F(UiFixture, topmost_widget_wins_and_children_follow_parent_layout) {
    GameObject* back = Widget("Back", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    back->AddComponent<Button>();
    // Front is anchored to the bottom-left of Back at (440, 160). With the offset of 10 it covers
    // 450..500 × 170..220, and since it is a child of Back it wins wherever the two overlap.
    GameObject* front = Widget("Front", {0, 0}, {0, 0}, {10, 10}, {50, 50}, back);
    front->AddComponent<Button>();
    UiSystem& ui = UiSystem::Of(engine);
    ui.Layout();
    // Front sits at the bottom-left of Back, which is centred: (440..840) × (160..560).
    EXPECT_EQ(ui.HandlerObjectAt({460, 180}), front);
    EXPECT_EQ(ui.HandlerObjectAt({640, 360}), back);
    // Moving the parent's Transform (as a tween does) moves the child with it.
    back->transform().SetLocalPosition({100, 0, 0});
    ui.Layout();
    // Back moved 100 to the right, so Front now covers 550..600 × 170..220.
    EXPECT_EQ(ui.HandlerObjectAt({560, 180}), front);
    // The layout writes a moved Transform back into anchoredPosition, so both describe the same
    // place afterwards.
    EXPECT_NEAR(back->GetComponent<RectTransform>()->anchoredPosition.x, 100, 1e-4f);
    // Setting the layout size keeps the pivot where it was.
    front->GetComponent<RectTransform>()->SetSize({90, 56});
    ui.Layout();
    EXPECT_EQ(front->GetComponent<RectTransform>()->size(), Vec2(90, 56));
    // Front's pivot is its bottom-left corner, which stays at (550, 170), so the new size reaches
    // 640 × 226. A point at y 220 is on Front, and one at 230 is above it and falls to Back.
    EXPECT_EQ(ui.HandlerObjectAt({630, 220}), front);
    EXPECT_EQ(ui.HandlerObjectAt({630, 230}), back);
}

TEST_F(UiFixture, slider_clamps_values_moves_its_fill_and_follows_a_drag) {
    GameObject* go = Widget("Health", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 20});
    auto* slider = go->AddComponent<Slider>();
    // The fill starts with no size at all, so the width measured below comes from the slider.
    GameObject* fill = Widget("Fill", {0, 0}, {0, 0}, {0, 0}, {0, 0}, go);
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->maxValue = 200;
    slider->value = 50;
    UiSystem::Of(engine).Layout();
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
    // 50 of 200 is a quarter, and a quarter of the 200-unit bar is 50.
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->size().x, 50, 1e-3f);
    slider->value = 500;
    UiSystem::Of(engine).Layout();
    // The layout clamps the field itself, not just the drawn fill: 500 comes back as the maximum,
    // 200.
    EXPECT_FLOAT_EQ(slider->value, 200);
    input.Feed(InputEvent::Touch(InputEvent::Type::TouchDown, 1, {590, 360}));  // a quarter in
    Frame();
    // The bar covers x 540..740, so the press at 590 is 50 / 200 = 0.25 along it, and 0.25 × 200
    // gives 50. The value was 200 before, so the press must have set it.
    EXPECT_NEAR(slider->value, 50, 0.5f);
    // Switched off in the middle of a drag. The move to x 700 would otherwise give (700 - 540) /
    // 200 × 200 = 160.
    slider->interactable = false;
    input.Feed(InputEvent::Touch(InputEvent::Type::TouchMove, 1, {700, 360}));
    Frame();
    EXPECT_NEAR(slider->value, 50, 0.5f);
}

TEST_F(UiFixture, text_measures_and_wraps_for_a_table_of_strings) {
    const Font* font = UiSystem::Of(engine).DefaultFont();
    ASSERT_NE(font, nullptr);
    const float size = 20;
    const float w = MeasureLine(*font, U"abc def", size);
    // Splitting a line loses the kerning between the two characters at the cut, so that pair is
    // added back to make the sums agree.
    EXPECT_NEAR(
        w,
        MeasureLine(*font, U"abc", size) + MeasureLine(*font, U" def", size) + font->Kern(U'c', U' ', size),
        0.01f);
    EXPECT_GT(MeasureLine(*font, U"W", size), MeasureLine(*font, U"i", size));
    struct Case {
        const char* text;
        const char32_t* fits;  // the box is just wide enough for this; nullptr: no wrapping
        std::vector<std::u32string> lines;
    };
    // Each row gives the text, a string whose width sets the box, and the lines expected. For "abc
    // def ghi" in a box as wide as "abc def", the third word does not fit and starts a second
    // line.
    const Case cases[] = {
        {"", U"abc def", {U""}},
        {"abc def", U"abc def", {U"abc def"}},
        {"abc def ghi", U"abc def", {U"abc def", U"ghi"}},
        {"abc def ghi", nullptr, {U"abc def ghi"}},
        {"abc\ndef", U"abcdefgh", {U"abc", U"def"}},
        {"abc   def", U"abc  ", {U"abc", U"def"}},         // blanks at a break are dropped
        {"aaaaaaaaa", U"aaaa", {U"aaaa", U"aaaa", U"a"}},  // a long word is split
        {"trailing  ", U"trailing   ", {U"trailing  "}},   // kept as given
        {"caf\xC3\xA9", U"caf\u00e9", {U"caf\u00e9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The extra 0.01 keeps rounding from pushing out a line that fits exactly. A width of 0
        // turns wrapping off.
        const float box = c.fits ? MeasureLine(*font, c.fits, size) + 0.01f : 0;
        const TextLayout l = LayoutText(*font, c.text, size, box);
        // This must stop the test on a mismatch, because the loop below indexes l.lines by the
        // expected count.
        ASSERT_EQ(l.lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(l.lines[i].text, c.lines[i]);
            // Without wrapping there is no box to stay within, so the width is only checked for a
            // real one.
            if (box > 0) {
                EXPECT_LE(l.lines[i].width, box);
            }
        }
        EXPECT_NEAR(l.extent.y, font->LineHeight(size) * static_cast<float>(c.lines.size()), 0.01f);
    }
    // Trailing blanks count towards a measured width, although blanks at a wrap are dropped.
    EXPECT_GT(MeasureLine(*font, U"trailing  ", size), MeasureLine(*font, U"trailing", size));
    // Best fit picks the largest size that still fits the box.
    const int best = BestFitSize(*font, "Level complete", {200, 40}, 10, 60, true);
    EXPECT_LE(LayoutText(*font, "Level complete", static_cast<float>(best), 200).extent.y, 40.01f);
    const TextLayout bigger = LayoutText(*font, "Level complete", static_cast<float>(best + 1), 200);
    // One size larger must overflow in height or in width; if it fitted both ways, the chosen size
    // was not the largest.
    EXPECT_TRUE(bigger.extent.y > 40 || bigger.extent.x > 200);
}

TEST_F(UiFixture, text_label_lays_out_in_its_rect_and_a_missing_font_is_logged) {
    GameObject* go = Widget("Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100});
    auto* text = go->AddComponent<Text>();
    text->text = "Kill all guards at the gate before they raise the alarm";
    text->fontSize = 24;
    UiSystem::Of(engine).Layout();
    // The label is 300 units wide, too narrow for the sentence at size 24, so it must wrap and
    // each line must stay inside the rect.
    const TextLayout l = text->Layout();
    EXPECT_GT(l.lines.size(), 1u);
    for (const auto& line : l.lines) EXPECT_LE(line.width, 300.01f);
    LogCapture cap;
    // A failed load gives back an empty result and a log line, so callers have to test what they
    // get.
    EXPECT_FALSE(engine.assets().Load<Font>("fonts/missing.ttf"));
    EXPECT_TRUE(cap.Contains("cannot open the font"));
}

}  // namespace
}  // namespace nb::test
