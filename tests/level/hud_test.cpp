/*
 * Loads the HUD prefab into a bare engine and checks its layout, touch controls, weapon buttons
 * and mini map. The fixture registers the component types, instantiates the prefab and steps one
 * frame so that widgets have positions. Touch tests pass events through Frame(), which hands them
 * to the input before the engine steps, and then read the stick, the pad and the named buttons;
 * weapon tests set a hero's state and call weaponSelected() directly. A widget that was just
 * switched on needs another frame before its position can be measured. The current level is global
 * state, so the fixture resets it at both ends.
 */
#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "level/hud.h"
#include "level/level_types.h"
#include "level/mini_map_icons.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/input/input.h"
#include "platform/kits/minimap/mini_map.h"
#include "platform/kits/touch/touch_controls.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/kits/touch/touch_stick.h"
#include "platform/kits/touch/touch_types.h"
#include "platform/render/camera.h"
#include "platform/render/render_types.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"
#include "player/hero_ctrl.h"

using namespace nb;

namespace {

using T = InputEvent::Type;
constexpr float kDt = 1.0f / 60.0f;

// The HUD prefab on a 1280 x 720 screen (the canvas's reference size, so canvas units are
// pixels), driven by scripted touches exactly as fingers would drive it.
struct HudTest : ::testing::Test {
    Engine engine;
    // Declared after engine because members are initialised in order and this one is taken from
    // it.
    Input& input = Input::Of(engine);
    HUD* hud = nullptr;

    // The types are registered before the prefab is built, so that its components are known by
    // then. If the prefab is missing, hud stays null, which the layout test asserts on first. The
    // closing frame gives the widgets their first layout.
    HudTest() {
        RegisterRenderTypes(engine.types());
        RegisterUiTypes(engine.types());
        RegisterTouchTypes(engine.types());
        RegisterMiniMapTypes(engine.types());
        RegisterLevelTypes(engine.types());
        GameConstants::currentLevel = 0;
        if (GameObject* prefab = PrefabLibrary::Of(engine).Get("prefabs/HUD"))
            hud = Instantiate(*prefab)->GetComponent<HUD>();
        Frame();
    }
    ~HudTest() override { GameConstants::currentLevel = 0; }

    // Events are fed before the step, so the frame that follows already answers them. Without
    // events it just moves time on by a sixtieth of a second.
    void Frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) input.Feed(e);
        engine.Frame(kDt);
    }
    TouchControls& kit() { return TouchControls::Of(engine); }
    // Finds a widget by its path below the HUD root. A wrong path throws with its name, so the
    // test fails there rather than on a null pointer later.
    GameObject& Widget(std::string_view path) {
        Transform* t = hud->transform().Find(path);
        if (!t) throw std::runtime_error("no widget " + std::string(path));
        return t->gameObject();
    }
    /// Screen centre of a widget after the last layout.
    Vec2 CentreOf(std::string_view path) {
        // Corner 0 is the lower left and corner 2 the upper right, so their mean is the centre.
        const auto corners = Widget(path).GetComponent<RectTransform>()->ScreenCorners();
        return (corners[0] + corners[2]) * 0.5f;
    }
};

TEST_F(HudTest, prefab_keeps_the_child_layout_the_code_addresses_by_index) {
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->gameObject().tag(), "HUD");
    ASSERT_EQ(hud->transform().childCount(), 3);
    EXPECT_EQ(hud->transform().GetChild(0)->gameObject().name(), "ControlsLayer");
    EXPECT_EQ(hud->transform().GetChild(1)->gameObject().name(), "DialogLayer");
    EXPECT_EQ(hud->transform().GetChild(2)->gameObject().name(), "MessageLayer");
    EXPECT_TRUE(hud->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_FALSE(hud->transform().GetChild(1)->gameObject().activeSelf());
    EXPECT_FALSE(hud->transform().GetChild(2)->gameObject().activeSelf());
    // The dialog layer is addressed by index, so adding, removing or reordering its children in
    // the prefab shifts which dialog opens.
    EXPECT_EQ(hud->transform().GetChild(1)->childCount(), 9) << "one dialog per GP_Menus index 0..8";
    EXPECT_EQ(hud->transform().GetChild(2)->GetChild(1)->gameObject().name(), "SkipButton");
    ASSERT_TRUE(hud->cutSceneTxt);
    EXPECT_EQ(hud->cutSceneTxt->transform().parent(), hud->transform().GetChild(2));

    EXPECT_TRUE(hud->leftStick);
    EXPECT_TRUE(hud->touchPad);
    ASSERT_TRUE(hud->mMap);
    ASSERT_TRUE(hud->mMap->mapCamera);
    const Camera* mapCam = hud->mMap->mapCamera->GetComponent<Camera>();
    ASSERT_NE(mapCam, nullptr);
    EXPECT_EQ(mapCam->targetTexture, "MiniMap");
    EXPECT_TRUE(mapCam->orthographic);
    // Under the MainCamera tag, a lookup by that tag could return the map's camera instead of the
    // player's view.
    EXPECT_NE(mapCam->gameObject().tag(), "MainCamera");
    for (const Ref<Button>* b :
         {&hud->punchBtn, &hud->kickBtn, &hud->throwBtn, &hud->selectWeaponBtn, &hud->climbBtn})
        EXPECT_TRUE(*b);
    EXPECT_FALSE(hud->climbBtn->gameObject().activeSelf()) << "the climb button waits for a climbable spot";
}

TEST_F(HudTest, controls_sit_where_thumbs_expect_them) {
    hud->climbBtn->gameObject().SetActive(true);  // laid out only while shown
    Frame();
    // Screen y grows upwards: small x and y mean the lower left corner, and the map's large x and
    // y the upper right.
    const Vec2 stick = CentreOf("ControlsLayer/MoveStick");
    EXPECT_LT(stick.x, 320);
    EXPECT_LT(stick.y, 320);
    const Vec2 map = CentreOf("ControlsLayer/MiniMap");
    EXPECT_GT(map.x, 1000);
    EXPECT_GT(map.y, 500);
    const auto pad = Widget("ControlsLayer/CameraPad").GetComponent<RectTransform>()->ScreenCorners();
    // The camera pad fills the whole right half, x 640 to 1280 and y 0 to 720. The buttons checked
    // next lie on top of it, so a touch there has two possible takers.
    EXPECT_NEAR(pad[0].x, 640, 0.5f);
    EXPECT_NEAR(pad[2].x, 1280, 0.5f);
    EXPECT_NEAR(pad[0].y, 0, 0.5f);
    EXPECT_NEAR(pad[2].y, 720, 0.5f);
    for (const char* b : {"JumpButton", "PunchButton", "KickButton", "ThrowButton", "SelectWeaponButton",
                          "ClimbButton", "CamControlButton"}) {
        const Vec2 c = CentreOf(std::string("ControlsLayer/") + b);
        EXPECT_GT(c.x, 640) << b << " is on the right half";
    }
    // No two action buttons overlap (a thumb on one never presses another).
    const char* cluster[] = {"JumpButton",  "PunchButton",        "KickButton",
                             "ThrowButton", "SelectWeaponButton", "ClimbButton"};
    for (std::size_t i = 0; i < std::size(cluster); ++i)
        for (std::size_t j = i + 1; j < std::size(cluster); ++j) {
            const char* a = cluster[i];
            const char* b = cluster[j];
            const auto ra = Widget(std::string("ControlsLayer/") + a).GetComponent<RectTransform>()->size();
            const auto rb = Widget(std::string("ControlsLayer/") + b).GetComponent<RectTransform>()->size();
            const float gap = glm::distance(CentreOf(std::string("ControlsLayer/") + a),
                                            CentreOf(std::string("ControlsLayer/") + b));
            // Buttons are treated as circles as wide as their rectangles. For widths of 100 and 80
            // the centres must be more than 90 pixels apart.
            EXPECT_GT(gap, (ra.x + rb.x) * 0.5f) << a << " / " << b;
        }
}

TEST_F(HudTest, each_button_answers_its_control_name_for_a_touch_at_its_position) {
    hud->climbBtn->gameObject().SetActive(true);
    Frame();
    struct Case {
        const char* widget;
        const char* control;
        Vec2 at;  // where a thumb lands on a 1280 x 720 screen
    };
    const Case cases[] = {
        {"JumpButton", "Jump", {1170, 110}},
        {"PunchButton", "Punch", {995, 85}},
        {"KickButton", "Kick", {1160, 290}},
        {"ThrowButton", "Throw", {1015, 245}},
        {"SelectWeaponButton", "SelectWeapon", {860, 75}},
        {"ClimbButton", "Climb", {860, 200}},
        {"CamControlButton", "CamControl", {990, 645}},
    };
    // Every press is checked against all seven names, so a button that also answers for another
    // control fails.
    const char* all[] = {"Jump", "Punch", "Kick", "SelectWeapon", "Climb", "Throw", "CamControl"};
    int finger = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        // The touch points are written out rather than read from the layout, so a button moved by
        // a pixel or more in the prefab is reported here.
        EXPECT_LT(glm::distance(CentreOf(std::string("ControlsLayer/") + c.widget), c.at), 1.0f);
        // GetButtonDown holds only in the frame of the press; the next frame checks that it has
        // dropped while GetButton stays true until the finger lifts.
        Frame({InputEvent::Touch(T::TouchDown, finger, c.at)});
        for (const char* name : all)
            EXPECT_EQ(kit().GetButtonDown(name), std::string(name) == c.control) << name;
        EXPECT_EQ(hud->touchPad->value(), Vec2(0, 0)) << "a button press is not a camera drag";
        // A drag of (4, 3), five pixels long, stays with the button that took the press and must
        // not turn the camera through the pad beneath.
        Frame({InputEvent::Touch(T::TouchMove, finger, c.at + Vec2(4, 3))});
        EXPECT_FALSE(kit().GetButtonDown(c.control));
        EXPECT_TRUE(kit().GetButton(c.control));
        EXPECT_EQ(hud->touchPad->value(), Vec2(0, 0));
        Frame({InputEvent::Touch(T::TouchUp, finger, c.at + Vec2(4, 3))});
        EXPECT_FALSE(kit().GetButton(c.control));
        // A fresh finger id per case keeps a touch from being taken for the previous one.
        ++finger;
    }
}

TEST_F(HudTest, stick_pad_and_a_button_answer_together_for_three_fingers) {
    const Vec2 stick = CentreOf("ControlsLayer/MoveStick");
    Frame({InputEvent::Touch(T::TouchDown, 1, stick), InputEvent::Touch(T::TouchDown, 2, {800, 450}),
           InputEvent::Touch(T::TouchDown, 3, {1170, 110})});
    // Finger 1 pushes the stick 130 pixels up, its full travel. Finger 2 goes from (800, 450) to
    // (850, 430), so the pad reads +50 and -20 times its sensitivity. Finger 3 sends nothing and
    // must still hold Jump.
    Frame({InputEvent::Touch(T::TouchMove, 1, stick + Vec2(0, 130)),
           InputEvent::Touch(T::TouchMove, 2, {850, 430})});
    EXPECT_NEAR(hud->leftStick->GetAxis("Vertical"), 1, 1e-3f);
    EXPECT_NEAR(hud->leftStick->GetAxis("Horizontal"), 0, 1e-3f);
    EXPECT_NEAR(hud->touchPad->horizontal(), 50 * hud->touchPad->sensitivity, 1e-4f);
    EXPECT_NEAR(hud->touchPad->vertical(), -20 * hud->touchPad->sensitivity, 1e-4f);
    EXPECT_TRUE(kit().GetButton("Jump"));
    Frame({InputEvent::Touch(T::TouchMove, 1, stick + Vec2(-65, 0))});
    // The offset counts from where the finger went down, not from the last move. 65 of 130 pixels
    // is half travel; the dead zone of 0.08 is taken off and the rest stretched back over 0 to 1:
    // 0.42 / 0.92, about 0.457, negative to the left.
    EXPECT_NEAR(hud->leftStick->GetAxis("Horizontal"), -(0.5f - 0.08f) / 0.92f, 1e-3f);
    EXPECT_EQ(hud->touchPad->value(), Vec2(0, 0)) << "the pad reads only this frame's drag";
    Frame({InputEvent::Touch(T::TouchUp, 1, stick), InputEvent::Touch(T::TouchUp, 2, {850, 430}),
           InputEvent::Touch(T::TouchUp, 3, {1170, 110})});
    EXPECT_EQ(hud->leftStick->GetAxis("Vertical"), 0);
    EXPECT_FALSE(kit().GetButton("Jump"));
}

// weaponSelected: which action buttons and counter boxes a weapon change leaves on screen.
struct WeaponCase {
    // Label for the failure trace; the weapon, level and ammunition after it are the inputs.
    const char* what;
    HeroCtrl::WeaponState weapon;
    int level;
    int arrows;
    int stars;
    // Expected active state after the call. Everything starts hidden, so false covers both a
    // widget the call hides and one it leaves alone.
    bool kick, throwBtn, punch, arrowBox, starBox;
};

class HudWeaponTest : public HudTest, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(HudWeaponTest, weapon_change_shows_the_buttons_of_the_drawn_weapon) {
    const WeaponCase& c = GetParam();
    // Counter boxes and the switch button as the full canvas will have them.
    Transform* controls = hud->transform().GetChild(0);
    // Builds a box with a text child and returns the text, because the box is reached as the
    // parent of its counter.
    const auto counter = [&](const char* box, const char* label) {
        GameObject* b = engine.activeScene().CreateObject(box, controls);
        return engine.activeScene().CreateObject(label, &b->transform())->AddComponent<Text>();
    };
    hud->arrowCounter = counter("ArrowCounterBox", "ArrowCounterText");
    hud->surrikenCounter = counter("StarCounterBox", "StarCounterText");
    hud->weaponSwitchBtn =
        engine.activeScene().CreateObject("WeaponSwitchButton", controls)->AddComponent<Button>();
    // The starting state is the opposite of what most rows expect: punch disabled and the controls
    // hidden. A widget that ends up visible was therefore shown by weaponSelected() itself.
    hud->punchBtn->interactable = false;
    hud->HideControls();

    GameObject* hero = engine.activeScene().CreateObject("Hero");
    HeroCtrl* player = hero->AddComponent<HeroCtrl>();
    player->weaponState = c.weapon;
    player->maxArrowContains = c.arrows;
    player->maxSurrikenContains = c.stars;
    hud->mPlayerConroller = player;
    // Set before the call, because the rules for an empty bow and for no stars depend on the
    // level.
    GameConstants::currentLevel = c.level;
    hud->weaponSelected();

    SCOPED_TRACE(c.what);
    EXPECT_EQ(hud->kickBtn->gameObject().activeSelf(), c.kick);
    EXPECT_EQ(hud->throwBtn->gameObject().activeSelf(), c.throwBtn);
    EXPECT_EQ(hud->punchBtn->gameObject().activeSelf(), c.punch);
    EXPECT_EQ(hud->arrowCounter->transform().parent()->gameObject().activeSelf(), c.arrowBox);
    EXPECT_EQ(hud->surrikenCounter->transform().parent()->gameObject().activeSelf(), c.starBox);
    // These three hold for every row, whatever the weapon: the select button is shown, the switch
    // button stays hidden, and punch can be pressed again even where it is not visible.
    EXPECT_TRUE(hud->selectWeaponBtn->gameObject().activeSelf());
    EXPECT_FALSE(hud->weaponSwitchBtn->gameObject().activeSelf());
    EXPECT_TRUE(hud->punchBtn->interactable);
}

using W = HeroCtrl::WeaponState;
// Values after the weapon are level, arrows and stars. Rows come in pairs that differ by level: a
// bow with 0 arrows loses the punch button in level 0 but keeps it in level 2, and bare hands with
// 0 stars lose the throw button in level 1 but keep it in level 2. The rifle row stays all false
// because the call touches none of these five.
INSTANTIATE_TEST_SUITE_P(Weapons, HudWeaponTest,
                         ::testing::Values(WeaponCase{"bare hands", W::None, 3, 5, 5, true, true, true, false,
                                                      true},
                                           WeaponCase{"sword hides the throw button and the star box",
                                                      W::Sword, 3, 5, 5, true, false, true, false, false},
                                           WeaponCase{"bow hides kick and throw, shows the quiver", W::Bow, 3,
                                                      5, 5, false, false, true, true, false},
                                           WeaponCase{"empty bow in the first level hides the shot", W::Bow,
                                                      0, 0, 5, false, false, false, true, false},
                                           WeaponCase{"empty bow later keeps the shot", W::Bow, 2, 0, 5,
                                                      false, false, true, true, false},
                                           WeaponCase{"no stars in level 1: box stays, throw goes", W::None,
                                                      1, 5, 0, true, false, true, false, true},
                                           WeaponCase{"no stars in level 2: throw stays", W::None, 2, 5, 0,
                                                      true, true, true, false, true},
                                           WeaponCase{"rifle leaves the buttons as they were", W::Rifle, 3, 5,
                                                      5, false, false, false, false, false}));

TEST_F(HudTest, button_pictures_follow_the_drawn_weapon) {
    // The cases below use five different move pictures (punch, kick, slash, slash2, shoot) and
    // three weapon pictures (none, sword, bow), which matches these sizes.
    ASSERT_EQ(hud->weaponSprites.size(), 3u);
    ASSERT_EQ(hud->movesSprites.size(), 5u);
    ASSERT_EQ(hud->mapCamBtnSprites.size(), 2u);
    // A button without a picture yields "(none)", so it shows up as a readable mismatch instead of
    // a crash.
    const auto picture = [](const Ref<Button>& b) {
        const Image* image = b->image();
        return image && image->sprite ? image->sprite.path : std::string("(none)");
    };
    EXPECT_EQ(picture(hud->punchBtn), "ui/icons/punch.png") << "unarmed at start";
    EXPECT_EQ(picture(hud->kickBtn), "ui/icons/kick.png");
    EXPECT_EQ(picture(hud->selectWeaponBtn), "ui/icons/weapon_none.png");
    GameObject* hero = engine.activeScene().CreateObject("Hero");
    HeroCtrl* player = hero->AddComponent<HeroCtrl>();
    hud->mPlayerConroller = player;

    struct Case {
        W weapon;
        const char *punch, *kick, *select;
    };
    // The bow and the unused weapons leave the kick picture as it was.
    const Case cases[] = {{W::Sword, "slash", "slash2", "weapon_sword"},
                          {W::Bow, "shoot", "slash2", "weapon_bow"},
                          {W::Pistol, "shoot", "slash2", "weapon_bow"},
                          {W::None, "punch", "kick", "weapon_none"}};
    const auto icon = [](const char* n) { return std::string("ui/icons/") + n + ".png"; };
    // The order of the cases matters, since one HUD goes through them all: the sword sets slash2,
    // and the bow and pistol rows expect to find it still there.
    for (const Case& c : cases) {
        player->weaponState = c.weapon;
        hud->weaponSelected();
        SCOPED_TRACE(static_cast<int>(c.weapon));
        EXPECT_EQ(picture(hud->punchBtn), icon(c.punch));
        EXPECT_EQ(picture(hud->kickBtn), icon(c.kick));
        EXPECT_EQ(picture(hud->selectWeaponBtn), icon(c.select));
    }
    // A picture array shorter than the data model asks for leaves the picture as it was.
    hud->movesSprites.resize(2);
    player->weaponState = W::Bow;
    hud->weaponSelected();
    // The last case left the punch picture in place. The shoot picture is no longer among the two
    // entries that remain, so punch stays, while the weapon picture comes from another array and
    // still changes to the bow.
    EXPECT_EQ(picture(hud->punchBtn), icon("punch"));
    EXPECT_EQ(picture(hud->selectWeaponBtn), icon("weapon_bow"));
}

TEST_F(HudTest, weapon_change_on_a_canvas_without_widgets_is_harmless) {
    GameObject* bare = engine.activeScene().CreateObject("BareHUD");
    // Added by hand instead of from the prefab, so none of its widget references are filled in.
    // Missing widgets are passed over; a missing player, checked last, throws.
    HUD* empty = bare->AddComponent<HUD>();
    GameObject* hero = engine.activeScene().CreateObject("Hero");
    HeroCtrl* player = hero->AddComponent<HeroCtrl>();
    player->weaponState = W::Bow;
    empty->mPlayerConroller = player;
    EXPECT_NO_THROW(empty->weaponSelected());
    EXPECT_NO_THROW(empty->HideControls());
    // Without a player the call is abandoned like any missing reference.
    empty->mPlayerConroller = nullptr;
    EXPECT_THROW(empty->weaponSelected(), MissingReference);
}

TEST_F(HudTest, mini_map_draws_one_marker_per_item_inside_its_frame) {
    GameObject* hero = engine.activeScene().CreateObject("Hero");
    // The hero is not turned, so ahead is +z and right is +x. The near guard is 10 m ahead, the
    // far one 495 m to the right.
    hero->transform().SetPosition({5, 0, 5});
    hud->mMap->SetTarget(hero);
    GameObject* near = engine.activeScene().CreateObject("Guard");
    near->transform().SetPosition({5, 0, 15});  // 10 m ahead
    near->AddComponent<MapItem>();
    GameObject* far = engine.activeScene().CreateObject("FarGuard");
    far->transform().SetPosition({500, 0, 5});  // beyond the range: on the rim
    far->AddComponent<MapItem>();
    // The map camera is moved over its target during a frame, so its position can be read only
    // after this one.
    Frame();

    const Vec3 above = hud->mMap->mapCamera->transform().position();
    EXPECT_NEAR(above.x, 5, 1e-4f);
    EXPECT_GT(above.y, 10);

    auto* icons = Widget("ControlsLayer/MiniMap/MapIcons").GetComponent<MiniMapIcons>();
    ASSERT_NE(icons, nullptr);
    SpriteBatch batch;
    UiDrawContext ctx{UiSystem::Of(engine), 1};
    // Called directly with a batch of its own, so the marker geometry can be inspected without a
    // renderer.
    icons->Populate(batch, ctx);
    ASSERT_EQ(batch.vertices().size(), 12u) << "two markers of two triangles";
    const auto frame = Widget("ControlsLayer/MiniMap").GetComponent<RectTransform>()->ScreenCorners();
    const Vec2 centre = (frame[0] + frame[2]) * 0.5f;
    Vec2 nearMid{0}, farMid{0};
    // The first six vertices are taken for the near guard and the next six for the far one, so
    // this relies on markers coming out in the order the items were added. Two corners of a quad
    // occur twice in its triangles, but they are opposite ones, so the average is still the
    // centre.
    for (std::size_t i = 0; i < 6; ++i) nearMid += batch.vertices()[i].position / 6.0f;
    for (std::size_t i = 6; i < 12; ++i) farMid += batch.vertices()[i].position / 6.0f;
    // Whole markers must fit the frame, not just their centres; a marker centred exactly on the
    // rim would stick out and fail.
    for (const auto& v : batch.vertices()) {
        EXPECT_GE(v.position.x, frame[0].x);
        EXPECT_LE(v.position.x, frame[2].x);
        EXPECT_GE(v.position.y, frame[0].y);
        EXPECT_LE(v.position.y, frame[2].y);
    }
    EXPECT_GT(nearMid.y, centre.y + 20) << "a guard ahead shows above the centre";
    EXPECT_NEAR(nearMid.x, centre.x, 3);
    EXPECT_GT(farMid.x, frame[2].x - 30) << "a far guard sits on the right rim";

    // A map layer without a map draws nothing.
    GameObject* loose = engine.activeScene().CreateObject("LooseIcons");
    SpriteBatch none;
    loose->AddComponent<MiniMapIcons>()->Populate(none, ctx);
    EXPECT_TRUE(none.vertices().empty());
}

}  // namespace
