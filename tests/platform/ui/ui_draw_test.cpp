#include "../render/gl_fixture.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace nb::test {
namespace {

// UI over the 3D view, on a real offscreen frame of 320×180 (a quarter of the reference).
class UiDrawTest : public GlTest {
  protected:
    void SetUp() override { MakeGraphics(320, 180); }
};

TEST_F(UiDrawTest, images_text_and_fill_draw_over_the_camera_view) {
    Scene& s = engine.activeScene();
    auto* cam = s.CreateObject("Camera")->AddComponent<Camera>();
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 1, 1};
    GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* panel = s.CreateObject("Panel", &canvas->transform());
    auto* img = panel->AddComponent<Image>();
    img->color = {1, 0, 0, 1};
    auto* rt = panel->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {400, 200};  // reference units: 100 × 50 pixels here
    GameObject* bar = s.CreateObject("Bar", &canvas->transform());
    auto* fill = bar->AddComponent<Image>();
    fill->color = {0, 1, 0, 1};
    fill->type = Image::Type::Filled;
    fill->fillAmount = 0.5f;
    auto* brt = bar->GetComponent<RectTransform>();
    brt->anchorMin = brt->anchorMax = brt->pivot = {1, 1};
    brt->sizeDelta = {400, 100};
    GameObject* label = s.CreateObject("Label", &canvas->transform());
    auto* text = label->AddComponent<Text>();
    text->text = "HELLO";
    text->fontSize = 80;
    text->color = {1, 1, 1, 1};
    text->alignment = TextAnchor::MiddleCenter;
    label->GetComponent<RectTransform>()->sizeDelta = {600, 120};

    Bitmap f = Draw();
    EXPECT_GT(f.Pixel(40, 20).r, 0.9f);    // the red panel, bottom-left
    EXPECT_GT(f.Pixel(120, 20).b, 0.9f);   // beyond it, the camera's blue
    EXPECT_GT(f.Pixel(230, 170).g, 0.9f);  // left half of the bar is filled...
    EXPECT_GT(f.Pixel(310, 170).b, 0.9f);  // ...the right half is not
    float white = 0;
    for (int x = 120; x < 200; ++x) white = std::max(white, Luma(f.Pixel(x, 90)));
    EXPECT_GT(white, 0.8f);
    SavePng(f, std::filesystem::path(::testing::TempDir()) / "nb_ui.png");

    panel->SetActive(false);
    f = Draw();
    EXPECT_GT(f.Pixel(40, 20).b, 0.9f);
}

}  // namespace
}  // namespace nb::test
