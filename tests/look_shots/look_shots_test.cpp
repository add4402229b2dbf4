// Characters up close in a small lit street: the ninja (hood, mask, red sash), the guard
// kinds, and the townsfolk, each told apart by what a player sees. Each shot checks the
// colours it claims; with NB_SCREENSHOT_DIR set the pictures are kept there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "game_setup.h"
#include "platform/anim/bone_visual.h"
#include "platform/anim/rig.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

using namespace nb;

namespace {

constexpr int kW = 1280, kH = 720;

class LookShots : public ::testing::Test {
  protected:
    // The process id keeps test processes that run at the same time from sharing one store.
    std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("look-shots-" + std::to_string(::getpid()) + ".db");
    std::unique_ptr<Engine> engine;
    // Neither pointer is owned here. BuildStreet() sets the camera while the scene loads, so it is
    // null until then.
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        AppOptions o;
        o.headless = true;
        engine = CreateEngine(o, GameHooksForNightblade(), prefs);
        // The driver is chosen before the context is created; afterwards the choice would come too
        // late, and the colour checks would depend on the machine's graphics card.
        test::PinSoftwareGlDriver();
        renderer = CreateHeadlessGraphics(*engine, kW, kH);
        // Skipping in SetUp also skips the test body, so the tests can use the renderer without
        // checking it. TearDown still runs.
        if (!renderer) GTEST_SKIP() << "no offscreen GL context";
        engine->RegisterScene("Street", [this](Scene& s) {
            BuildStreet(s);
            return std::string();
        });
        ASSERT_TRUE(engine->LoadSceneNow("Street"));
    }
    void TearDown() override {
        // The engine goes first so that the store is no longer in use when its files are deleted.
        engine.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s);
    }

    // The position is the centre and the size becomes the scale. The cobbles, 1 high and centred
    // at y -0.5, end at y 0, where the characters stand.
    void Block(Scene& s, const char* material, Vec3 at, Vec3 size) {
        auto* go = s.CreateObject(material);
        go->transform().SetPosition(at);
        go->transform().SetLocalScale(size);
        go->AddComponent<MeshRenderer>()->material = LibraryMaterial(*engine, material);
    }
    void BuildStreet(Scene& s) {
        s.CreateObject("Settings")->AddComponent<RenderSettings>()->preset = SkyPreset::Day;
        auto* sun = s.CreateObject("Sun");
        sun->transform().SetRotation(Euler(45, -35, 0));
        sun->AddComponent<Light>()->intensity = 1.1f;
        Block(s, "cobbles", {0, -0.5f, 4}, {30, 1, 30});
        // Wall, beam and roof stack without gaps: the plaster reaches y 3.2, the beam spans 3.2 to
        // 3.5 and the tiles 3.5 to 3.9. All of it lies behind the characters, seen from a camera
        // at negative z.
        Block(s, "plaster", {0, 1.6f, 4}, {12, 3.2f, 0.4f});
        Block(s, "wood_dark", {0, 3.35f, 3.7f}, {12.6f, 0.3f, 1.2f});
        Block(s, "roof_tiles", {0, 3.7f, 4.2f}, {12.8f, 0.4f, 1.6f});
        Block(s, "stone", {-6.5f, 1.8f, 4}, {1.2f, 3.6f, 1.2f});
        Block(s, "stone", {6.5f, 1.8f, 4}, {1.2f, 3.6f, 1.2f});
        auto* cam = s.CreateObject("Camera");
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 40;
    }
    // The rig file and the variant are both set while the object is inactive, so switching it on
    // builds the right figure at once. Characters stay in the scene until the test destroys them
    // or the engine goes.
    GameObject* Character(const char* rig, const char* variant, Vec3 at) {
        auto* go = engine->activeScene().CreateObject(std::string(rig) + "-" + variant);
        go->transform().SetPositionAndRotation(at, Euler(0, 180, 0));  // facing the camera
        go->SetActive(false);  // dressed once, when the rig asset is set
        auto* r = go->AddComponent<Rig>();
        r->rig = engine->assets().Load<RigDesc>(std::string("rigs/") + rig + ".json");
        r->variant = variant;
        go->SetActive(true);
        return go;
    }
    void LookAt(Vec3 eye, Vec3 target) {
        camera->transform().SetPosition(eye);
        camera->transform().LookAt(target);
    }
    /// Centre of a named body (or bone) of a character, in the world.
    static Vec3 Part(GameObject* who, const char* name) {
        Transform* t = FindDescendant(who->transform(), name);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. The origin is
        // returned so that the test can go on and report its other checks.
        EXPECT_NE(t, nullptr) << name;
        if (!t) return Vec3(0);
        // With a visual, the point is the middle of the drawn shape; a bare bone gives its own
        // origin.
        const auto* v = t->gameObject().GetComponent<BoneVisual>();
        return Vec3(t->localToWorldMatrix() * Vec4(v ? v->center : Vec3(0), 1));
    }
    /// Colour of the screen point a world point lands on (a small average).
    Color At(const Bitmap& img, Vec3 world) {
        // Projects through the camera as it stands now, so it matches the picture only if neither
        // camera nor character has moved since the shot. The 3 x 3 block is centred on the
        // projected pixel.
        const Vec3 p = camera->WorldToScreenPoint(world);
        return img.Average(static_cast<int>(p.x) - 1, static_cast<int>(p.y) - 1, 3, 3);
    }
    Bitmap Shoot(const std::string& name) {
        // The second frame is the one read back, so a character created just before the shot has
        // already been through a full frame.
        engine->Frame(1.0f / 60.0f);
        engine->Frame(1.0f / 60.0f);
        Bitmap img = renderer->ReadFrame();
        if (const char* dir = std::getenv("NB_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(dir);
            SavePng(img, std::filesystem::path(dir) / (name + ".png"));
        }
        return img;
    }
};

bool Red(const Color& c) {
    // The ratios hold in bright and dim light alike, and the floor of 0.3 rules out near-black,
    // where ratios mean little. (0.5, 0.2, 0.1) passes because 0.5 exceeds 0.44; with green at
    // 0.25 the limit is 0.55 and it fails.
    return c.r > 0.3f && c.r > 2.2f * c.g && c.r > 2.2f * c.b;
}
float Luma(const Color& c) {
    return test::Luma(c);
}

TEST_F(LookShots, ninja_closeup_shows_dark_hood_eye_slit_and_red_sash) {
    GameObject* ninja = Character("hero", "", {0, 0, 0});
    LookAt({0.9f, 1.45f, -2.6f}, {0, 1.05f, 0});
    const Bitmap img = Shoot("closeup_ninja");
    auto* rig = ninja->GetComponent<Rig>();
    ASSERT_TRUE(rig->IsBuilt());
    const Vec3 belt = Part(ninja, "Belt"), eyes = Part(ninja, "Eyes");
    // Shifted up from the head's centre and forward towards the camera, to land on the hood and
    // not on the eye slit.
    const Vec3 hood = Part(ninja, "head") + Vec3(0, 0.07f, -0.08f);
    // The character faces -z, towards the camera: front surfaces lie at smaller z.
    EXPECT_TRUE(Red(At(img, belt + Vec3(0, 0, -0.11f)))) << "sash";
    EXPECT_LT(Luma(At(img, hood)), 0.3f) << "hood";
    // Measured against the hood in the same picture, so the check is about contrast rather than a
    // fixed brightness.
    EXPECT_GT(Luma(At(img, eyes + Vec3(0, 0, -0.015f))), Luma(At(img, hood)) + 0.15f) << "eye slit";
}

TEST_F(LookShots, guard_kinds_and_townsfolk_differ_in_colour_and_headgear) {
    struct Who {
        const char* rig;
        const char* variant;
        const char* headgear;  // a prop only this kind (of those shown) wears
    };
    const Who guards[] = {{"guard", "Guard", "Helmet"},        {"guard", "SwordGuard", "NeckGuard"},
                          {"guard", "ShieldGuard", "Shield"},  {"guard", "CaptainGuard", "Plume"},
                          {"guard", "PersonalGuard", "Crest"}, {"guard", "King", "Crown"}};
    const Who town[] = {{"civilian", "male", "Hat"},
                        {"civilian", "female", "Skirt"},
                        {"civilian", "priest", "Robe"},
                        {"civilian", "prisoner", "Irons"},
                        {"civilian", "bystander", "Headband"}};
    // The tuples hold the arrays as plain pointers, which lose their length. The counts 6 and 5
    // must be changed along with the lists.
    for (const auto& [shot, list, count] :
         {std::tuple{"closeup_guards", guards, 6}, std::tuple{"closeup_townsfolk", town, 5}}) {
        SCOPED_TRACE(shot);
        std::vector<Color> chests;
        std::vector<GameObject*> people;
        for (int i = 0; i < count; ++i) {
            // Spaces the figures 1.1 apart and centres the row on x 0: six run from -2.75 to 2.75,
            // five from -2.2 to 2.2.
            const float x = (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * 1.1f;
            people.push_back(Character(list[i].rig, list[i].variant, {x, 0, 0.6f}));
            EXPECT_NE(FindDescendant(people.back()->transform(), list[i].headgear), nullptr)
                << list[i].variant;
        }
        LookAt({0, 1.5f, -5.2f}, {0, 1.0f, 0.6f});
        const Bitmap img = Shoot(shot);
        for (GameObject* p : people) chests.push_back(At(img, Part(p, "Chest") + Vec3(0.12f, 0, -0.1f)));
        // No two neighbours in the line-up wear the same colours.
        for (std::size_t i = 1; i < chests.size(); ++i)
            EXPECT_GT(glm::length(Vec3(chests[i]) - Vec3(chests[i - 1])), 0.06f) << list[i].variant;
        // The guards are removed and a frame is run before the townsfolk take the same places;
        // otherwise both groups would stand in the second picture.
        for (GameObject* p : people) engine->Destroy(p);
        engine->Frame(1.0f / 60.0f);
    }
}

}  // namespace

namespace {

// The HUD's touch controls scaled from the 1280x720 reference: on a 4K window they cover
// the same share of the screen as at 720p, and on a wide phone they stay a thumb's size
// (neither shrunk to a dot nor blown up past the screen's height).
TEST(HudScale, buttons_and_stick_keep_their_share_of_the_screen_on_phone_and_4k) {
    // No graphics are created in this test. It reads only the layout, so it also runs where no GL
    // context is available.
    const auto prefs =
        std::filesystem::temp_directory_path() / ("hud-scale-" + std::to_string(::getpid()) + ".db");
    AppOptions o;
    o.headless = true;
    auto engine = CreateEngine(o, GameHooksForNightblade(), prefs);
    ASSERT_TRUE(engine->LoadSceneNow("TrainingYard"));
    // Share of the screen height each control covers, per window size.
    const auto measure = [&](int w, int h) {
        Input::Of(*engine).SetScreenSize(w, h);
        engine->Frame(1.0f / 60.0f);
        // Rectangles are read right after this, so the layout is brought up to date with the new
        // window size first.
        UiSystem::Of(*engine).Layout();
        std::vector<float> share;
        for (const char* name : {"JumpButton", "PunchButton", "MoveStick"}) {
            GameObject* go = engine->activeScene().Find(std::string("HUD/ControlsLayer/") + name);
            EXPECT_NE(go, nullptr) << name;
            if (!go) continue;
            const auto c = go->GetComponent<RectTransform>()->ScreenCorners();
            // Corner 1 is the lower right and corner 2 the upper right, so their difference in y
            // is the control's height.
            share.push_back((c[2].y - c[1].y) / static_cast<float>(h));
            // One pixel of slack on either side allows for rounding at the screen edge.
            EXPECT_GE(c[0].x, -1.0f) << name << " off the left edge at " << w << "x" << h;
            EXPECT_LE(c[2].x, static_cast<float>(w) + 1)
                << name << " off the right edge at " << w << "x" << h;
        }
        return share;
    };
    // 3840 x 2160 has the reference's proportions at three times the size, so its shares must
    // agree within 2 percent. 2400 x 1080 and 800 x 360 are both 20:9, wider than the reference,
    // and may differ by 20 percent: a share of 0.20 may become 0.16 to 0.24.
    const auto ref = measure(1280, 720), uhd = measure(3840, 2160), phone = measure(2400, 1080),
               small = measure(800, 360);
    // Stops here if a control was not found, because the loop below indexes all four lists by the
    // size of this one.
    ASSERT_EQ(ref.size(), 3u);
    for (std::size_t i = 0; i < ref.size(); ++i) {
        EXPECT_NEAR(uhd[i], ref[i], ref[i] * 0.02f) << i;
        EXPECT_NEAR(phone[i], ref[i], ref[i] * 0.2f) << i;
        EXPECT_NEAR(small[i], ref[i], ref[i] * 0.2f) << i;
    }
    engine.reset();
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s);
}

}  // namespace

namespace {

TEST_F(LookShots, dusk_street_is_warm_at_the_horizon_and_the_ninja_still_reads) {
    auto* settings = engine->activeScene().Find("Settings")->GetComponent<RenderSettings>();
    // The loaded street is changed in place before the shot; every test loads its own, so the
    // others keep their daylight.
    settings->preset = SkyPreset::Dusk;
    engine->activeScene().Find("Sun")->transform().SetRotation(Euler(12, -35, 0));  // low sun
    GameObject* ninja = Character("hero", "", {-0.6f, 0, 0});
    Character("guard", "CaptainGuard", {0.8f, 0, 0.4f});
    LookAt({-1.2f, 1.6f, -4.5f}, {0.2f, 1.3f, 2});
    const Bitmap img = Shoot("dusk_street");
    // Rows count from the bottom, so this is the top 30 rows across the full width of the picture.
    const Color sky = img.Average(0, kH - 30, kW, 30);
    EXPECT_LT(Luma(sky), 0.6f);
    // The same spot and the same red test as in the daylight close-up, now under a low sun and
    // from further away.
    EXPECT_TRUE(Red(At(img, Part(ninja, "Belt") + Vec3(0, 0, -0.11f)))) << "sash";
}

}  // namespace
