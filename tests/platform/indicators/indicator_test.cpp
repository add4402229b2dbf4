/*
 * Checks where an objective marker lands on screen and which way its arrow points when the target
 * is out of view. The first test passes world points straight to PlaceIndicator with a plain
 * camera view. The second goes through a component on an object and LayoutIndicators, which
 * gathers the markers that are switched on.
 */
#include <gtest/gtest.h>

#include "platform/kits/indicators/objective_indicator.h"

using namespace nb;

TEST(Indicators, on_screen_marker_and_edge_arrows_point_the_right_way) {
    CameraView view;  // at the origin looking along +z, 1280 x 720
    const IndicatorPlacement ahead = PlaceIndicator(view, {0, 0, 10});
    EXPECT_TRUE(ahead.onScreen);
    // A point straight ahead lands in the middle of the 1280 x 720 view.
    EXPECT_NEAR(ahead.screen.x, 640, 1e-3);
    EXPECT_NEAR(ahead.screen.y, 360, 1e-3);

    const IndicatorPlacement right = PlaceIndicator(view, {50, 0, 10});
    EXPECT_FALSE(right.onScreen);
    // Off-screen arrows are held 40 pixels inside the border, here at x = 1240.
    EXPECT_NEAR(right.screen.x, 1280 - 40, 1e-2);
    EXPECT_NEAR(right.angle, 0, 1e-2);

    struct Case {
        Vec3 world;
        float expectAngle;
        const char* what;
    };
    // Angles are in degrees from 0 at the right, with 180 left and -90 down. Points behind the
    // camera need care: dividing by their negative depth mirrors them, so {-5, 0, -10} gives x / z
    // = 0.5 and would seem to lie on the right.
    const Case behind[] = {
        {{-5, 0, -10}, 180, "behind and to the left: arrow on the left edge pointing left"},
        {{5, 0, -10}, 0, "behind and to the right: arrow pointing right"},
        {{0, 0, -10}, -90, "straight behind: arrow at the bottom pointing down"},
    };
    for (const Case& c : behind) {
        const IndicatorPlacement p = PlaceIndicator(view, c.world);
        EXPECT_FALSE(p.onScreen) << c.what;
        EXPECT_NEAR(p.angle, c.expectAngle, 1e-2) << c.what;
        // The same 40 pixel margin on each side gives 40 to 1240 across and 40 to 680 up.
        EXPECT_GE(p.screen.x, 40 - 1e-3);
        EXPECT_LE(p.screen.x, 1240 + 1e-3);
        EXPECT_GE(p.screen.y, 40 - 1e-3);
        EXPECT_LE(p.screen.y, 680 + 1e-3);
    }

    view.rotation = Euler(0, 90, 0);  // now looking along +x
    EXPECT_TRUE(PlaceIndicator(view, {10, 0, 0}).onScreen);
    EXPECT_NEAR(PlaceIndicator(view, {0, 0, 10}).angle, 180, 1e-2) << "+z is now on the camera's left";
}

TEST(Indicators, switched_off_markers_are_not_laid_out) {
    Engine engine;
    GameObject* guard = engine.activeScene().CreateObject("Guard");
    guard->transform().SetPosition({0, 0, 10});
    auto* ind = guard->AddComponent<ObjectiveIndicator>();
    CameraView view;
    auto layout = LayoutIndicators(engine, view);
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_TRUE(layout[0].onScreen);
    // Screen y grows upward, so above the middle means more than 360.
    EXPECT_GT(layout[0].screen.y, 360) << "the marker sits above the object";
    ind->SwitchOff();
    // A marker that is switched off leaves the list altogether instead of being reported as off
    // screen.
    EXPECT_TRUE(LayoutIndicators(engine, view).empty());
}
