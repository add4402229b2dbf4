// Close-ups of the weapons in the hero's and the guards' hands in the training yard: the sword
// drawn, the bow drawn, a star in flight, two guard kinds armed, and the priest's shield on
// the hero. A second camera frames each close-up; every shot checks that the weapon it claims
// is showing. With NB_SCREENSHOT_DIR set the pictures are kept (docs/screenshots).
#include <cmath>

#include "../player/combat/yard.h"
#include "enemies/enemy_ai.h"
#include "platform/anim/rig.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/render/bitmap.h"
#include "platform/render/camera.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shield_effect.h"

namespace combat {
namespace {

constexpr int kW = 1280, kH = 720;

class WeaponShots : public Yard {
  protected:
    nb::Renderer* renderer = nullptr;
    nb::Camera* closeUp = nullptr;

    void SetUp() override {
        nb::test::PinSoftwareGlDriver();
        Yard::SetUp();
        renderer = nb::CreateHeadlessGraphics(*engine, kW, kH, {.drawOnlyCaptures = true});
        if (!renderer) GTEST_SKIP() << "no offscreen GL context";
        auto* go = engine->activeScene().CreateObject("CloseUpCamera");
        closeUp = go->AddComponent<nb::Camera>();
        closeUp->depth = 50;  // over the game camera
        closeUp->fieldOfView = 35;
        closeUp->nearClipPlane = 0.05f;
    }
    /// Frames `target` from `offset` away (in the hero's frame when `local`).
    void Frame(nb::Vec3 target, nb::Vec3 offset) {
        closeUp->transform().SetPosition(target + offset);
        closeUp->transform().LookAt(target);
    }
    nb::Vec3 HeroPoint(nb::Vec3 local) const {
        return nb::Vec3(hero->transform().localToWorldMatrix() * nb::Vec4(local, 1));
    }
    nb::Vec3 HeroOffset(nb::Vec3 local) const { return hero->transform().rotation() * local; }
    static bool Shows(nb::GameObject* go) {
        auto* mr = go ? go->GetComponent<nb::MeshRenderer>() : nullptr;
        return mr && mr->IsEnabled() && go->activeInHierarchy();
    }
    /// Captures the next frame; the close-up must not be one flat colour.
    nb::Bitmap Shoot(const std::string& name) {
        auto image = nb::test::CaptureFrame(*renderer, name, [&] { engine->Frame(kDt); });
        EXPECT_TRUE(image);
        if (!image) return {};
        const nb::Color top = image->Average(0, kH - 40, kW, 40),
                        mid = image->Average(kW / 3, kH / 3, kW / 3, kH / 3);
        EXPECT_GT(glm::length(nb::Vec3(top) - nb::Vec3(mid)), 0.03f) << name;
        return *image;
    }
};

TEST_F(WeaponShots, the_ninja_with_his_sword_drawn) {
    Drive({Tap(0, "SelectWeapon")}, 1.2f);
    ASSERT_EQ(hero->weaponState, HeroCtrl::WeaponState::Sword);
    EXPECT_TRUE(Shows(hero->weapons.sword_Hand.Get()));
    EXPECT_EQ(hero->weapons.sword_Hand->GetComponent<nb::MeshRenderer>()->primitive,
              nb::PrimitiveType::Katana);
    Frame(HeroPoint({0, 1.1f, 0}), HeroOffset({1.2f, 0.35f, 2.6f}));
    Shoot("weapon_sword_drawn");
}

TEST_F(WeaponShots, the_ninja_drawing_his_bow) {
    Drive({Tap(0, "SelectWeapon"), Tap(0.6f, "SelectWeapon")}, 2.0f);
    ASSERT_EQ(hero->weaponState, HeroCtrl::WeaponState::Bow);
    Drive({Tap(0, "Punch")}, 0.75f);
    ASSERT_TRUE(hero->st.IsTag("Shoot"));
    EXPECT_TRUE(Shows(hero->weapons.bow_Hand.Get()));
    EXPECT_TRUE(Shows(hero->weapons.bow_Quiver.Get()));
    Frame(HeroPoint({0, 1.25f, 0.2f}), HeroOffset({2.3f, 0.4f, 1.2f}));
    Shoot("weapon_bow_drawn");
}

TEST_F(WeaponShots, a_star_in_flight) {
    Drive({Tap(0, "Throw")}, 0.55f);
    nb::GameObject* star = nullptr;
    for (nb::GameObject* go : engine->activeScene().AllObjects())
        if (go->name().starts_with("Surriken") && go->activeInHierarchy() && go->tag() == "Weapon") star = go;
    ASSERT_NE(star, nullptr);
    nb::Transform* blades = star->transform().GetChild(0);
    ASSERT_NE(blades, nullptr);
    EXPECT_EQ(blades->gameObject().GetComponent<nb::MeshRenderer>()->primitive, nb::PrimitiveType::Star);
    // From above and behind, so the flat star shows its four points; aimed a frame ahead.
    const nb::Vec3 before = star->transform().position();
    Run(kDt);
    const nb::Vec3 at = star->transform().position() * 2.0f - before;
    Frame(at, nb::Vec3(-0.35f, 0.75f, -0.45f));
    Shoot("weapon_star_in_flight");
}

TEST_F(WeaponShots, two_guard_kinds_with_their_weapons) {
    // Far down the yard from the hero, so that they stand at ease.
    nb::PrefabLibrary& prefabs = nb::PrefabLibrary::Of(*engine);
    const nb::Vec3 at(6, 0, 24);
    std::vector<EnemyAI*> guards;
    for (const auto& [prefab, x] :
         {std::pair{"prefabs/SwordGuard", -0.6f}, std::pair{"prefabs/ShieldGuard", 0.7f}}) {
        nb::GameObject* p = prefabs.Get(prefab);
        ASSERT_NE(p, nullptr) << prefab;
        nb::GameObject* g = nb::Instantiate(*p, at + nb::Vec3(x, 0, 0), nb::Euler(0, 180, 0));
        guards.push_back(g->GetComponent<EnemyAI>());
    }
    Run(0.5f);
    for (EnemyAI* g : guards) {
        nb::Transform* blade = nb::FindDescendant(g->transform(), "Blade");
        ASSERT_NE(blade, nullptr);
        EXPECT_TRUE(Shows(&blade->gameObject())) << g->gameObject().name();
    }
    Frame(at + nb::Vec3(0, 1.1f, 0), nb::Vec3(0.9f, 0.3f, -3.6f));
    Shoot("weapon_guards");
}

TEST_F(WeaponShots, the_priests_shield_on_the_ninja) {
    hero->showShieldOnPlayer();
    Run(2.5f);
    ASSERT_TRUE(hero->shield);
    EXPECT_NE(hero->shield->GetComponent<nb::ShieldEffect>(), nullptr);
    Frame(HeroPoint({0, 1.0f, 0}), HeroOffset({1.6f, 0.8f, 3.8f}));
    Shoot("weapon_hero_shield");
}

}  // namespace
}  // namespace combat
