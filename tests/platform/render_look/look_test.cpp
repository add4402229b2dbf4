// The full look on real GL: the sky fills what nothing covers and follows the time of day,
// box-mapped textures keep their world size on any box, shallow water shows what lies under
// it, and a material that cannot be found is drawn as a checker
// rather than left invisible.
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

namespace nb::test {
namespace {

class Look : public GlTest {
  protected:
    void SetUp() override { MakeGraphics(200, 120); }
    Camera* AddCamera(Vec3 at, Vec3 target) {
        auto* go = engine.activeScene().CreateObject("Camera");
        go->transform().SetPosition(at);
        go->transform().LookAt(target);
        return go->AddComponent<Camera>();
    }
    MeshRenderer* AddBox(Vec3 at, Vec3 size, const Material& m) {
        auto* go = engine.activeScene().CreateObject("Box");
        go->transform().SetPosition(at);
        go->transform().SetLocalScale(size);
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->material = m;
        return mr;
    }
};

TEST_F(Look, sky_fills_the_empty_view_with_a_gradient_that_follows_the_preset) {
    AddCamera({0, 1, 0}, {0, 1.3f, 10});
    engine.activeScene().CreateObject("Sun")->AddComponent<Light>()->transform().SetRotation(
        Euler(30, 0, 0));  // behind
    auto* settings = engine.activeScene().CreateObject("Settings")->AddComponent<RenderSettings>();
    struct Case {
        SkyPreset preset;
        bool warmHorizon;
        float maxTopLuma;
    };
    for (const Case c : {Case{SkyPreset::Day, false, 1.0f}, Case{SkyPreset::Dusk, true, 0.6f},
                         Case{SkyPreset::Night, false, 0.2f}}) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        settings->preset = c.preset;
        const Bitmap img = Draw();
        const Color top = img.Average(0, 110, 200, 10), horizon = img.Average(0, 40, 200, 6);
        const Color clear = engine.activeScene().Find("Camera")->GetComponent<Camera>()->backgroundColor;
        EXPECT_GT(glm::length(Vec3(top) - Vec3(clear)), 0.05f) << "the clear colour shows, not the sky";
        EXPECT_GT(Luma(horizon), Luma(top)) << "no gradient towards the horizon";
        EXPECT_LT(Luma(top), c.maxTopLuma);
        EXPECT_EQ(horizon.r > horizon.b, c.warmHorizon);
    }
    // A field given beside the preset wins over it.
    settings->skyTop = Color(1, 0, 0, 1);
    const Color top = Draw().Average(0, 116, 200, 4);
    EXPECT_GT(top.r, 2 * top.b);
}

// Vertical stripes, one pair per texture repeat.
Asset<Texture> Stripes(Engine& engine) {
    auto t = std::make_shared<Texture>();
    t->image = Bitmap(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) t->image.SetPixel(x, y, x < 8 ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1));
    t->repeat = true;
    t->linear = false;
    t->mipmaps = false;
    return AssetCacheOf(engine).Put<Texture>("test/stripes.png", t);
}

// Bright-to-dark changes along a row between two x pixels.
int Edges(const Bitmap& img, int y, int x0, int x1) {
    int n = 0;
    for (int x = x0 + 1; x < x1; ++x)
        n += (Luma(img.Pixel(x, y)) > 0.5f) != (Luma(img.Pixel(x - 1, y)) > 0.5f);
    return n;
}

TEST_F(Look, box_mapped_texture_keeps_its_world_size_on_any_box) {
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
    cam->orthographic = true;
    cam->orthographicSize = 6;  // 12 m tall, 20 m wide: 10 px per metre
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    cam->backgroundColor = {0.5f, 0, 0.5f, 1};
    Material m;
    m.texture = Stripes(engine);
    m.mapping = MaterialMapping::Box;
    m.tiling = {1, 1};  // one repeat (two stripes) per metre
    m.unlit = true;
    AddBox({-5, 0, 0}, {2, 2, 1}, m);
    AddBox({4, 0, 0}, {8, 4, 1}, m);
    const Bitmap img = Draw();
    // The small box spans x -6..-4 m (pixels 40..60), the big one 0..8 m (100..180).
    const int small = Edges(img, 60, 42, 58), big = Edges(img, 60, 102, 178);
    EXPECT_NEAR(static_cast<float>(small) / 1.6f, static_cast<float>(big) / 7.6f, 0.6f)
        << small << " vs " << big;
    EXPECT_GE(small, 2);
    // Stretched UVs instead would show the same count on both boxes.
    m.mapping = MaterialMapping::Uv;
    engine.activeScene().AllObjects();
    for (GameObject* go : engine.activeScene().AllObjects())
        if (auto* mr = go->GetComponent<MeshRenderer>()) mr->material = m;
    const Bitmap uv = Draw();
    EXPECT_EQ(Edges(uv, 60, 42, 58), Edges(uv, 60, 102, 178));
}

// Water has a surface program of its own; this is what would break if it stopped getting it:
// shallow water is clearer than deep (it reads the depth under its surface).
TEST_F(Look, shallow_water_shows_its_bottom_more_clearly_than_a_plain_see_through_surface) {
    Camera* cam = AddCamera({0, 3, -3}, {0, 0, 2});
    engine.activeScene().CreateObject("Sun")->AddComponent<Light>()->transform().SetRotation(
        Euler(50, 20, 0));
    engine.activeScene().CreateObject("Settings")->AddComponent<RenderSettings>();
    Material bottom;
    MeshRenderer* floor = AddBox({0, -0.7f, 2}, {12, 0.4f, 12}, bottom);  // 0.5 m under the surface
    MeshRenderer* water = AddBox({0, -0.05f, 2}, {12, 0.1f, 12}, LibraryMaterial(engine, "water"));
    const auto colourAt = [&](const Bitmap& img, Vec3 world) {
        const Vec3 p = cam->WorldToScreenPoint(world);
        return img.Average(static_cast<int>(p.x) - 1, static_cast<int>(p.y) - 1, 3, 3);
    };
    const Vec3 open(-1.0f, 0, 2);
    // How much the bottom's colour shows through the open water.
    const auto seeThrough = [&] {
        floor->material.color = {0.8f, 0.1f, 0.1f, 1};
        const Color red = colourAt(Draw(), open);
        floor->material.color = {0.1f, 0.1f, 0.8f, 1};
        const Color blue = colourAt(Draw(), open);
        return (red.r - red.b) - (blue.r - blue.b);
    };
    const float clear = seeThrough();
    EXPECT_GT(clear, 0.1f) << "the bottom does not show through";
    // Drawn as a plain see-through surface it is as cloudy at half a metre as at any depth.
    water->material.water = false;
    const float cloudy = seeThrough();
    EXPECT_GT(clear, cloudy + 0.1f) << clear << " against " << cloudy;
}

TEST_F(Look, unknown_material_is_drawn_as_a_visible_checker) {
    LogCapture log;
    AddCamera({0, 1.5f, -4}, {0, 0.5f, 0});
    engine.activeScene().CreateObject("Sun")->AddComponent<Light>()->transform().SetRotation(
        Euler(50, 30, 0));
    AddBox({0, 0.5f, 0}, {1.5f, 1.5f, 1.5f}, LibraryMaterial(engine, "no_such_look"));
    const Bitmap img = Draw();
    EXPECT_EQ(log.Count("no_such_look"), 1);
    // Magenta squares and dark squares both show across the box's face.
    int magenta = 0, dark = 0;
    for (int y = 40; y < 80; ++y)
        for (int x = 80; x < 120; ++x) {
            const Color c = img.Pixel(x, y);
            magenta += c.r > 0.5f && c.b > 0.4f && c.g < 0.3f;
            dark += Luma(c) < 0.25f;
        }
    EXPECT_GT(magenta, 100);
    EXPECT_GT(dark, 100);
}

}  // namespace
}  // namespace nb::test
