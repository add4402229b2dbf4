// The HUD's dialogs slide in from a screen edge drawn at random and come to rest where the
// layout puts them; the objective dialog's chevrons run by its play button.
#include "level/flow/gameplay_fixture.h"
#include "platform/ui/rect_transform.h"
#include "ui_anim/ui_animations.h"

using namespace nb;
using namespace nb::test;

namespace {

// Drives the game's HUD through the gameplay fixture and measures where its dialogs stand on
// screen. The tests show a dialog, either directly or with the Escape key, and compare its world
// position with that of the dialog layer, which serves as the resting place. Start has to come
// before Dialog, because the lookup walks the HUD's live hierarchy.
class HudDialogs : public GamePlayTest {
  protected:
    // Dialogs are found by child order below the HUD's second child, so reordering them in the
    // layout changes what these indices mean.
    GameObject* Dialog(int index) { return &hud->transform().GetChild(1)->GetChild(index)->gameObject(); }
};

TEST_F(HudDialogs, every_dialog_carries_the_slide) {
    Start(0);
    for (int index : {0, 1, 2, 3, 4, 8})
        EXPECT_NE(Dialog(index)->GetComponent<DialogAnimation>(), nullptr) << index;
}

TEST_F(HudDialogs, a_dialog_enters_from_each_edge_in_about_a_quarter_of_its_showings) {
    Start(0);
    Frame();
    GameObject* layer = &hud->transform().GetChild(1)->gameObject();
    layer->SetActive(true);
    GameObject* pause = Dialog(2);
    const Input& input = Input::Of(*engine);
    const float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
    ASSERT_GT(w, 0);
    const Vec3 rest = layer->transform().position();
    int sides[4] = {};
    for (int i = 0; i < 100; ++i) {
        pause->SetActive(true);
        // The position is read without a frame in between, so the dialog must already stand at its
        // edge when SetActive returns.
        const Vec3 p = pause->transform().position();
        // Exactly one axis has left its resting value, for one of the four edges.
        auto at = [](float a, float b) { return std::fabs(a - b) < 0.5f; };
        if (at(p.x, w) && at(p.y, rest.y)) ++sides[0];
        if (at(p.x, 0) && at(p.y, rest.y)) ++sides[1];
        if (at(p.y, 0) && at(p.x, rest.x)) ++sides[2];
        if (at(p.y, h) && at(p.x, rest.x)) ++sides[3];
        pause->SetActive(false);
    }
    // A showing that matches no edge leaves the sum short of 100.
    EXPECT_EQ(sides[0] + sides[1] + sides[2] + sides[3], 100);
    for (int k = 0; k < 4; ++k) {
        // With 100 even draws an edge expects 25 with a deviation of about 4.3, so 10 and 45 both
        // lie more than three deviations away and chance rarely fails the test.
        EXPECT_GE(sides[k], 10) << "edge " << k;
        EXPECT_LE(sides[k], 45) << "edge " << k;
    }
}

TEST_F(HudDialogs, the_slide_in_ends_where_the_layout_puts_the_dialog) {
    Start(0);
    Run(0.5f);
    Key(KeyCode::Escape, true);
    Frame();
    Key(KeyCode::Escape, false);
    ASSERT_TRUE(DialogShown(HUD::GP_Menus::LevelPaused));
    GameObject* pause = Dialog(2);
    const Vec3 rest = hud->transform().GetChild(1)->position();
    Frame();
    EXPECT_GT(glm::length(pause->transform().position() - rest), 50) << "on its way in";
    Run(2.1f);
    EXPECT_NEAR(glm::length(pause->transform().position() - rest), 0, 0.01f);
    const auto* rect = pause->GetComponent<RectTransform>();
    EXPECT_NEAR(glm::length(rect->anchoredPosition), 0, 0.01f);
    // Its button is where a tap finds it: the resume works.
    Tap("DialogLayer/PauseDialog/ResumeButton");
    EXPECT_FALSE(DialogShown(HUD::GP_Menus::LevelPaused));
}

TEST_F(HudDialogs, exit_slides_the_dialog_off_screen_and_hides_it) {
    Start(0);
    Frame();
    hud->transform().GetChild(1)->gameObject().SetActive(true);
    GameObject* dialog = Dialog(4);
    dialog->SetActive(true);
    Run(2.1f);
    dialog->GetComponent<DialogAnimation>()->exitAnimation();
    Run(0.6f);
    const Input& input = Input::Of(*engine);
    const Vec3 p = dialog->transform().position();
    EXPECT_TRUE(std::fabs(p.x) > static_cast<float>(input.screenWidth()) ||
                std::fabs(p.y) > static_cast<float>(input.screenHeight()))
        << "off screen well before the end of its 1.25 s";
    EXPECT_TRUE(dialog->activeSelf());
    // 0.6 + 0.75 makes 1.35 s since the exit began, just past its 1.25 s.
    Run(0.75f);
    EXPECT_FALSE(dialog->activeSelf());
}

}  // namespace
