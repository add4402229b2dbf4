// The modelled weapons and the shield bubble on real GL: each weapon shows from every side
// (no face wound the wrong way and culled), the star is flat with four points, a blade takes a
// skin's colour while its fittings keep theirs, a weapon with a missing material still shows
// as the checker, and the shield is see-through, glows at its rim and pulses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/assets/scene_file.h"
#include "platform/render/camera.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/render/shield_effect.h"

namespace nb::test {
namespace {

constexpr int kSize = 200;

class Weapons : public GlTest {
  protected:
    void SetUp() override {
        MakeGraphics(kSize, kSize);
        if (!renderer) return;
        auto* go = engine.activeScene().CreateObject("Camera");
        camera = go->AddComponent<Camera>();
        camera->clearFlags = Camera::ClearFlags::SolidColor;
        camera->backgroundColor = Color(0, 0, 0, 1);
        camera->nearClipPlane = 0.05f;
    }
    void LookAt(Vec3 eye, Vec3 target) {
        camera->transform().SetPosition(eye);
        camera->transform().LookAt(
            target, std::fabs(glm::normalize(target - eye).y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    }
    MeshRenderer* Add(PrimitiveType type, Color color = Color(1), bool unlit = true) {
        auto* mr = engine.activeScene().CreateObject("Weapon")->AddComponent<MeshRenderer>();
        mr->primitive = type;
        mr->material.color = color;
        mr->material.unlit = unlit;
        return mr;
    }
    /// Pixel position of a world point in the frame.
    Vec2 Pixel(Vec3 world) const {
        const Vec3 v = camera->WorldToViewportPoint(world);
        return {v.x * kSize, v.y * kSize};
    }
    Color At(const Bitmap& img, Vec3 world) const {
        const Vec2 p = Pixel(world);
        return img.Average(static_cast<int>(p.x) - 1, static_cast<int>(p.y) - 1, 3, 3);
    }
    static int Covered(const Bitmap& img) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += Luma(img.Pixel(x, y)) > 0.04f;
        return n;
    }
    Camera* camera = nullptr;
};

TEST_F(Weapons, every_weapon_shows_alike_from_opposite_sides_with_a_few_dozen_triangles) {
    struct Case {
        PrimitiveType type;
        Vec3 centre;  // roughly the middle of the weapon, in its own space
        float distance;
        int lengthAxis;  // seen end-on the two ends differ by design (-1: none)
    };
    const Case cases[] = {
        {PrimitiveType::Katana, {0, 0, 0.3f}, 1.6f, 2}, {PrimitiveType::Scabbard, {0, 0, 0.38f}, 1.4f, 2},
        {PrimitiveType::Bow, {0, 0, -0.05f}, 2.0f, 1},  {PrimitiveType::Quiver, {0, 0.07f, 0}, 1.2f, 1},
        {PrimitiveType::Arrow, {0, 0, 0}, 1.3f, 2},     {PrimitiveType::Star, {0, 0, 0}, 0.6f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(PrimitiveName(c.type));
        const MeshData& mesh = PrimitiveMesh(c.type);
        EXPECT_GE(mesh.triangleCount(), 24u);
        EXPECT_LE(mesh.triangleCount(), 260u);
        EXPECT_EQ(mesh.colors.size(), mesh.positions.size());
        MeshRenderer* mr = Add(c.type);
        for (int k = 0; k < 3; ++k) {
            if (k == c.lengthAxis) continue;
            Vec3 axis(0);
            axis[k] = 1;
            LookAt(c.centre + axis * c.distance, c.centre);
            const int front = Covered(Draw());
            LookAt(c.centre - axis * c.distance, c.centre);
            const int back = Covered(Draw());
            EXPECT_GT(front, 4) << "seen along " << axis.x << axis.y << axis.z;
            EXPECT_GT(back, 4) << "seen against " << axis.x << axis.y << axis.z;
            // A mirror view covers about the same pixels; a face wound inwards would be culled
            // on one side only.
            EXPECT_NEAR(static_cast<float>(front), static_cast<float>(back),
                        0.25f * static_cast<float>(front) + 6)
                << "axis " << axis.x << axis.y << axis.z;
        }
        engine.Destroy(&mr->gameObject());
        engine.Frame(1.0f / 60.0f);
    }
}

TEST_F(Weapons, star_is_flat_and_has_four_points) {
    Add(PrimitiveType::Star);
    LookAt({0, 0.5f, 0}, {0, 0, 0});
    const Bitmap top = Draw();
    EXPECT_GT(Covered(top), 400);
    // Round a circle inside the points but outside the notches: four covered arcs.
    const auto arcs = [&](float radius) {
        int changes = 0;
        bool first = false, last = false;
        for (int i = 0; i <= 720; ++i) {
            const float a = 2 * 3.14159265f * static_cast<float>(i) / 720.0f + 0.2f;
            const bool on = Luma(At(top, {radius * std::cos(a), 0, radius * std::sin(a)})) > 0.04f;
            if (i == 0)
                first = on;
            else if (on != last)
                ++changes;
            last = on;
        }
        EXPECT_EQ(first, last);
        return changes / 2;
    };
    EXPECT_EQ(arcs(0.09f), 4);
    EXPECT_EQ(arcs(0.13f), 4);
    // Inside the notches it is whole, past the points empty.
    EXPECT_EQ(arcs(0.02f), 0);
    EXPECT_GT(Luma(At(top, {0.02f, 0, 0.0f})), 0.04f);
    EXPECT_LT(Luma(At(top, {0.0f, 0, 0.17f})), 0.04f);
    // Edge-on it is a thin line: wide, and only a few pixels tall.
    LookAt({0, 0, 0.5f}, {0, 0, 0});
    const Bitmap side = Draw();
    int rows = 0, widest = 0;
    for (int y = 0; y < kSize; ++y) {
        int row = 0;
        for (int x = 0; x < kSize; ++x) row += Luma(side.Pixel(x, y)) > 0.04f;
        rows += row > 0;
        widest = std::max(widest, row);
    }
    EXPECT_GT(widest, 80);
    EXPECT_LE(rows, 6);
}

TEST_F(Weapons, a_skin_tints_the_blade_but_not_the_guard_or_the_grip_wrap) {
    Add(PrimitiveType::Katana, Color(1, 0, 0, 1));
    LookAt({0.01f, 1.1f, 0.25f}, {0.01f, 0, 0.25f});
    const Bitmap img = Draw();
    const Color blade = At(img, {0.012f, 0.004f, 0.5f});
    EXPECT_GT(blade.r, 0.4f);
    EXPECT_LT(blade.g + blade.b, 0.1f) << "the blade takes the skin's red";
    // The guard's bronze keeps its green; the wrap's pale skin shows between the cords.
    const Color guardSide = At(img, {0.03f, 0.01f, 0.063f});
    EXPECT_GT(guardSide.g, 0.12f) << "the guard was tinted";
    float paleWrap = 0;
    for (float z = -0.17f; z < 0.05f; z += 0.005f) paleWrap = std::max(paleWrap, At(img, {0, 0.013f, z}).g);
    EXPECT_GT(paleWrap, 0.35f) << "the grip wrap was tinted";
}

TEST_F(Weapons, a_weapon_whose_material_cannot_be_found_shows_the_checker_and_logs_once) {
    RegisterRenderTypes(engine.types());
    LogCapture log;
    const auto objects = BuildFromJson(nlohmann::json::parse(R"({"objects": [{"name": "Sword", "components": [
        {"type": "MeshRenderer", "primitive": "Katana", "material": {"name": "damascus"}}]}]})"),
                                       engine.activeScene(), "scenes/T.json");
    ASSERT_EQ(objects.size(), 1u);
    auto* mr = objects[0]->GetComponent<MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    EXPECT_EQ(mr->material.texture.ptr, CheckerTexture(engine).ptr);
    EXPECT_EQ(log.Count("'damascus'"), 1);
    mr->material.unlit = true;
    LookAt({0.01f, 1.1f, 0.25f}, {0.01f, 0, 0.25f});
    EXPECT_GT(Covered(Draw()), 100) << "the sword vanished";
}

class Shield : public Weapons {
  protected:
    void SetUp() override {
        Weapons::SetUp();
        if (!renderer) return;
        engine.activeScene().CreateObject("Sun")->AddComponent<Light>()->transform().SetRotation(
            Euler(50, 20, 0));
        // A wall behind the bubble and a floor under it.
        for (const auto& [at, size] :
             {std::pair{Vec3(0, 1, 3), Vec3(8, 4, 0.2f)}, std::pair{Vec3(0, -0.05f, 0), Vec3(8, 0.1f, 8)}}) {
            auto* mr = Add(PrimitiveType::Box, Color(0.35f, 0.35f, 0.38f, 1), false);
            mr->transform().SetPosition(at);
            mr->transform().SetLocalScale(size);
        }
        LookAt({0, 1.2f, -4}, {0, 1.1f, 0});
    }
    ShieldEffect* AddShield() {
        auto* go = engine.activeScene().CreateObject("ShieldBubble");
        go->transform().SetPosition({0, 1.12f, 0});
        return go->AddComponent<ShieldEffect>();
    }
};

TEST_F(Shield, bubble_is_see_through_glows_at_its_rim_and_pulses) {
    const Bitmap before = Draw();
    ShieldEffect* shield = AddShield();
    shield->pulseAmount = 0;
    const Bitmap img = Draw();
    const Vec3 centre(0, 1.12f, 0);
    // Face-on the wall shows through, only faintly tinted.
    const Color through = At(img, centre), wall = At(before, centre);
    EXPECT_GT(Luma(through), Luma(wall) + 0.005f);
    EXPECT_LT(Luma(through), Luma(wall) + 0.15f);
    // The rim (just inside the outline, seen from the camera) is clearly brighter.
    const Vec3 rim = centre + Vec3(1.07f, 0, 0);
    EXPECT_GT(Luma(At(img, rim)), Luma(At(before, rim)) + 0.12f);
    EXPECT_GT(At(img, rim).r, At(img, rim).b) << "the glow is the shield's gold";
    // It pulses: half a beat apart the rim differs.
    shield->pulseAmount = 0.3f;
    shield->pulseRate = 0.5f;  // one beat in 2 s
    // Steps the clock to a point of the beat, then draws.
    const auto rimAt = [&](float phase) {
        for (int i = 0; i < 400; ++i) {
            const double at = std::fmod((engine.clock().time + 1.0 / 60.0) * 0.5, 1.0);
            if (std::fabs(at - static_cast<double>(phase)) < 0.01) break;
            engine.Frame(0.01f);
        }
        return Luma(At(Draw(), rim));
    };
    const float a = rimAt(0.25f), b = rimAt(0.75f);
    EXPECT_GT(std::fabs(a - b), 0.03f);
}

}  // namespace
}  // namespace nb::test
