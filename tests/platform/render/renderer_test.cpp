/*
 * Draws small scenes through the GlTest fixture and checks the pixels that come back. Most tests
 * build a scene, project a world point with the camera and average a small patch around that
 * pixel, so the expected places follow from the camera and not from fixed coordinates. Frames are
 * 160 by 120 with row 0 at the bottom, which is why high y values mean sky. The engine and
 * renderer keep their state between Draw calls within a test, so the order of changes and draws
 * matters.
 */
#include <filesystem>

#include "gl_fixture.h"
#include "platform/anim/bone_visual.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/trail_renderer.h"

namespace nb::test {
namespace {

// Pointers to components that live in the engine's scene, so that a test can change them between
// draws.
struct BoxScene {
    Camera* camera;
    Light* light;
    MeshRenderer* box;
    MeshRenderer* plane;
};

// A red box standing on a blue floor, seen from the front and above; the sun, from the back
// left, throws the box's shadow forward to the right where the camera sees it.
BoxScene MakeBoxScene(Engine& engine) {
    Scene& s = engine.activeScene();
    BoxScene out{};
    auto* cam = s.CreateObject("Camera");
    cam->transform().SetPosition({0, 3, -6});
    // Aiming at the box's centre puts it in the middle column, which is why its projected x is
    // expected near 80 of 160.
    cam->transform().LookAt(Vec3(0, 0.5f, 0));
    out.camera = cam->AddComponent<Camera>();
    out.camera->fieldOfView = 50;
    auto* sun = s.CreateObject("Sun");
    sun->transform().SetRotation(Euler(50, 120, 0));
    out.light = sun->AddComponent<Light>();
    out.light->shadowStrength = 1;
    auto* floor = s.CreateObject("Floor");
    out.plane = floor->AddComponent<MeshRenderer>();
    out.plane->primitive = PrimitiveType::Plane;
    out.plane->material.color = {0.15f, 0.3f, 0.9f, 1};
    auto* box = s.CreateObject("Box");
    // The unit box is lifted by half its height, so it spans y 0 to 1 and rests on the floor.
    box->transform().SetPosition({0, 0.5f, 0});
    // The primitive is left at its default, which the tests rely on being a box.
    out.box = box->AddComponent<MeshRenderer>();
    out.box->material.color = {0.9f, 0.1f, 0.1f, 1};
    return out;
}

// Tests the balance of channels more than brightness, so shading does not upset it. The box colour
// at half light, about (0.45, 0.05, 0.05), still passes, but below 0.35 red it does not.
bool Reddish(const Color& c) {
    return c.r > 0.35f && c.r > 2 * c.g && c.r > 2 * c.b;
}
// Green is not looked at: the floor at half light is about (0.08, 0.15, 0.45) and passes on blue
// against red alone.
bool Bluish(const Color& c) {
    return c.b > 0.3f && c.b > 1.5f * c.r;
}

TEST_F(GlTest, red_box_in_front_of_blue_plane_appears_where_its_centre_projects) {
    BoxScene sc = MakeBoxScene(engine);
    const Bitmap img = Draw();
    ASSERT_EQ(img.width, 160);
    const Vec3 c = sc.camera->WorldToScreenPoint({0, 0.5f, 0});
    EXPECT_NEAR(c.x, 80, 1);
    // Starting 2 pixels left of and below the centre makes the 5 by 5 patch sit around it.
    EXPECT_TRUE(Reddish(img.Average(static_cast<int>(c.x) - 2, static_cast<int>(c.y) - 2, 5, 5)));
    // The floor off to the side (on the sunny side of the box) is blue, the top rows are sky.
    const Vec3 floorPt = sc.camera->WorldToScreenPoint({-2.5f, 0, -1.5f});
    EXPECT_TRUE(Bluish(img.Average(static_cast<int>(floorPt.x) - 2, static_cast<int>(floorPt.y) - 2, 5, 5)));
    EXPECT_FALSE(Reddish(img.Average(0, 110, 160, 10)));
    // The PNG is there for a person to look at; no check reads it.
    SavePng(img, std::filesystem::path(::testing::TempDir()) / "nb_box_scene.png");
}

TEST_F(GlTest, shadow_of_the_box_darkens_the_plane_behind_it) {
    BoxScene sc = MakeBoxScene(engine);
    // Where the sun's ray through the box's upper middle meets the floor.
    const Vec3 dir = sc.light->transform().forward();
    const Vec3 top(0, 0.8f, 0);
    // Follows the ray down to y 0. With the sun pitched 50 degrees, dir.y is about -0.77, so the
    // ray travels 0.8 / 0.77, roughly 1.04 units, before it meets the floor.
    const Vec3 onFloor = top + dir * (-top.y / dir.y);
    const Vec3 px = sc.camera->WorldToScreenPoint(onFloor);
    // A point behind the camera would give a meaningless x and y, so the depth is checked before
    // they are used.
    ASSERT_GT(px.z, 0);
    const int x = static_cast<int>(px.x) - 1, y = static_cast<int>(px.y) - 1;
    const Bitmap shadowed = Draw();
    // Only this switch changes between the two frames, so a difference at the same pixel comes
    // from the shadow.
    renderer->SetShadowsEnabled(false);
    const Bitmap unshadowed = Draw();
    const float inShadow = Luma(shadowed.Average(x, y, 3, 3));
    const float lit = Luma(unshadowed.Average(x, y, 3, 3));
    EXPECT_LT(inShadow, lit * 0.8f) << "at pixel " << x << "," << y;
    // Away from the shadow the two frames agree.
    const Vec3 far = sc.camera->WorldToScreenPoint({-3, 0, -2});
    EXPECT_NEAR(Luma(shadowed.Average(static_cast<int>(far.x), static_cast<int>(far.y), 3, 3)),
                Luma(unshadowed.Average(static_cast<int>(far.x), static_cast<int>(far.y), 3, 3)), 0.02f);
}

TEST_F(GlTest, camera_with_higher_depth_draws_over_lower_in_its_viewport) {
    Scene& s = engine.activeScene();
    auto* a = s.CreateObject("Low")->AddComponent<Camera>();
    a->clearFlags = Camera::ClearFlags::SolidColor;
    a->backgroundColor = {0, 1, 0, 1};
    a->depth = 0;
    auto* b = s.CreateObject("High")->AddComponent<Camera>();
    b->clearFlags = Camera::ClearFlags::SolidColor;
    b->backgroundColor = {1, 0, 1, 1};
    b->depth = 1;
    // The rect is in fractions of the frame: it covers pixels 80 to 159 across and 60 to 119 up.
    // (150, 110) lies inside it, while (10, 10) and (150, 10) lie outside.
    b->rect = {0.5f, 0.5f, 0.5f, 0.5f};
    Bitmap img = Draw();
    EXPECT_GT(img.Pixel(150, 110).r, 0.9f);  // top right: the high camera
    EXPECT_LT(img.Pixel(150, 110).g, 0.1f);
    EXPECT_GT(img.Pixel(10, 10).g, 0.9f);  // elsewhere: the low one
    EXPECT_GT(img.Pixel(150, 10).g, 0.9f);

    b->depth = -1;  // now drawn first, and the full-screen low camera covers it
    img = Draw();
    EXPECT_GT(img.Pixel(150, 110).g, 0.9f);

    b->depth = 1;
    // Its depth would put this camera on top again, so green at that pixel shows that a disabled
    // camera is skipped.
    b->SetEnabled(false);
    img = Draw();
    EXPECT_GT(img.Pixel(150, 110).g, 0.9f);
}

TEST_F(GlTest, camera_renders_into_named_texture_and_culls_by_layer) {
    BoxScene sc = MakeBoxScene(engine);
    sc.camera->targetTexture = "minimap";
    sc.camera->targetWidth = 64;
    sc.camera->targetHeight = 48;
    Draw();
    Bitmap rt = renderer->ReadRenderTexture("minimap");
    ASSERT_EQ(rt.width, 64);
    // Projected after the target is set, so the result is in the texture's 64 by 48 pixels and not
    // in the window's.
    const Vec3 c = sc.camera->WorldToScreenPoint({0, 0.5f, 0});
    EXPECT_TRUE(Reddish(rt.Average(static_cast<int>(c.x) - 1, static_cast<int>(c.y) - 1, 3, 3)));
    sc.box->gameObject().SetLayer(5);
    // Clears only bit 5, so the floor on its own layer stays visible. The camera has not moved,
    // and c can be used again.
    sc.camera->cullingMask.value &= ~(1u << 5);
    Draw();
    rt = renderer->ReadRenderTexture("minimap");
    EXPECT_FALSE(Reddish(rt.Average(static_cast<int>(c.x) - 1, static_cast<int>(c.y) - 1, 3, 3)));
}

TEST_F(GlTest, disabled_renderer_and_colour_change_show_up) {
    BoxScene sc = MakeBoxScene(engine);
    const Vec3 c = sc.camera->WorldToScreenPoint({0, 0.5f, 0});
    const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
    sc.box->material.color = {0, 1, 0, 1};
    Bitmap img = Draw();
    EXPECT_GT(img.Pixel(x, y).g, 2 * img.Pixel(x, y).r);
    sc.box->SetEnabled(false);
    img = Draw();
    // With the box gone, the line of sight through its centre goes on to the floor, which it meets
    // at about z 1.2, well within the plane.
    EXPECT_TRUE(Bluish(img.Pixel(x, y)));
}

TEST_F(GlTest, particles_trails_and_debug_lines_draw_on_top_of_the_scene) {
    Scene& s = engine.activeScene();
    auto* cam = s.CreateObject("Camera")->AddComponent<Camera>();
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    cam->transform().SetPosition({0, 0, -5});
    renderer->DrawLine({-1, 0, 0}, {1, 0, 0}, {1, 1, 0, 1});
    Bitmap img = Draw();
    // The line projects onto the border between rows 59 and 60, so the two are added and either
    // may hold it.
    EXPECT_GT(img.Pixel(80, 60).r + img.Pixel(80, 59).r, 0.9f);
    img = Draw();  // a zero-duration line lasts one frame
    EXPECT_LT(img.Pixel(80, 60).r + img.Pixel(80, 59).r, 0.1f);

    auto* fx = s.CreateObject("Sparks");
    fx->transform().SetRotation(Euler(-90, 0, 0));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->preset = ParticleSystem::Preset::Sparks;
    ps->Play();
    img = Draw();
    EXPECT_GT(ps->particleCount(), 0);
    // Sparks have no fixed pixel, so the brightest value in a 40 by 40 block around the centre is
    // used.
    float brightest = 0;
    for (int y = 40; y < 80; ++y)
        for (int x = 60; x < 100; ++x) brightest = std::max(brightest, img.Pixel(x, y).r);
    EXPECT_GT(brightest, 0.5f);
    // One second of frames with nothing drawn: by then the sparks must have run out by themselves.
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    auto* blade = s.CreateObject("Blade");
    auto* trail = blade->AddComponent<TrailRenderer>();
    trail->startWidth = 0.4f;
    trail->startColor = {0, 1, 1, 1};
    trail->time = 1;
    // The blade moves from x -1.5 to 1.2, one frame per step, so that the trail can collect
    // points. It has no mesh, so what shows at pixel 70, left of the centre, is the trail it left
    // behind.
    for (int i = 0; i < 10; ++i) {
        blade->transform().SetPosition({-1.5f + 0.3f * static_cast<float>(i), 0, 0});
        img = Draw();
    }
    EXPECT_GT(trail->points().size(), 5u);
    EXPECT_GT(img.Pixel(70, 60).g, 0.3f);
    trail->emitting = false;
    // 70 frames are about 1.17 seconds, longer than the trail's time of 1, so even the newest
    // point expires once emitting has stopped.
    for (int i = 0; i < 70; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_TRUE(trail->points().empty());
}

TEST_F(GlTest, frame_capture_writes_a_png_and_refuses_a_bad_path) {
    MakeBoxScene(engine);
    Draw();
    const auto file = std::filesystem::path(::testing::TempDir()) / "nb_capture.png";
    // Removes a file left by an earlier run, which could otherwise make a failed save look like a
    // good one.
    std::filesystem::remove(file);
    ASSERT_TRUE(renderer->SaveScreenshot(file));
    auto back = LoadBitmapFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 160);
    EXPECT_EQ(back->height, 120);
    // Rows come back in the same (bottom-first) order as they were read.
    const Bitmap frame = renderer->ReadFrame();
    // Row 110 is sky, while a file written upside down would give floor there. The tolerance
    // leaves room for rounding to 8 bits, about 0.004 per step.
    EXPECT_NEAR(Luma(back->Pixel(80, 110)), Luma(frame.Pixel(80, 110)), 0.01f);
    LogCapture cap;
    EXPECT_FALSE(renderer->SaveScreenshot("/nonexistent-dir/x.png"));
    EXPECT_TRUE(cap.Contains("cannot write PNG"));
}

}  // namespace
}  // namespace nb::test

namespace nb::test {
namespace {

// Rig bones carry their bodies as BoneVisual data; the renderer draws them offset, turned and
// sized in the bone's own space.
TEST_F(GlTest, bone_visuals_are_drawn_in_their_bone_space) {
    BoxScene sc = MakeBoxScene(engine);
    // Hides the red box, so red in the picture can only come from the bone's visual.
    sc.box->SetEnabled(false);
    auto* bone = engine.activeScene().CreateObject("Bone");
    bone->transform().SetPosition({-1, 0, 0});
    auto* body = bone->AddComponent<BoneVisual>();
    body->shape = PrimitiveShape::Capsule;
    // A height of 1.2 around a centre at y 0.6 stands the capsule on the floor.
    body->size = {0.6f, 1.2f, 0.6f};
    body->center = {1, 0.6f, 0};  // lands where the hidden box stood
    body->color = {0.9f, 0.1f, 0.1f, 1};
    const Bitmap img = Draw();
    const Vec3 c = sc.camera->WorldToScreenPoint({0, 0.6f, 0});
    EXPECT_TRUE(Reddish(img.Average(static_cast<int>(c.x) - 2, static_cast<int>(c.y) - 2, 5, 5)));
    // The capsule is 0.6 wide around x 0, so nothing red should reach x -1, where the bone itself
    // is.
    const Vec3 bonePos = sc.camera->WorldToScreenPoint({-1, 0.6f, 0});
    EXPECT_FALSE(Reddish(img.Average(static_cast<int>(bonePos.x) - 2, static_cast<int>(bonePos.y) - 2, 5, 5)))
        << "drawn at its centre offset, not at the bone's origin";
}

}  // namespace
}  // namespace nb::test
