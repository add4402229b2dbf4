// The hero's weapon models on a hand-built hero: the weapon cycle and what it shows, the
// sword skin swap at set-up, the timed hand/holster swaps, the star throw and the bow shot.
// The controller is disabled so only the operations under test run (routines still do).
#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "platform/assets/instantiate.h"
#include "platform/core/core.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "player/hero_ctrl.h"

namespace hero_weapons {
namespace {

using W = HeroCtrl::WeaponState;
constexpr float kDt = 1.0f / 60.0f;

// Members are built in declaration order, and each needs the one before: the scene comes from the
// engine, the root from the scene, hand and back hang under the root. The chosen sword is a
// global, so it is put back to 0 both before and after a test.
class HeroWeapons : public ::testing::Test {
  protected:
    nb::Engine engine;
    nb::Scene& scene = engine.activeScene();
    nb::GameObject* root = scene.CreateObject("Hero");
    HeroCtrl* hero = root->AddComponent<HeroCtrl>();
    nb::GameObject* hand = scene.CreateObject("WeaponHand_R", &root->transform());
    nb::GameObject* back = scene.CreateObject("BackHolster", &root->transform());
    nb::GameObject* cover = nullptr;
    nb::GameObject* aimMarker = nullptr;

    // Without a parent the object goes under the hero's root, not to the top of the scene.
    nb::GameObject* Mesh(const char* name, nb::GameObject* parent) {
        nb::GameObject* go = scene.CreateObject(name, parent ? &parent->transform() : &root->transform());
        go->AddComponent<nb::MeshRenderer>();
        return go;
    }

    HeroWeapons() {
        GameConstants::currentSword = 0;
        hero->SetEnabled(false);
        auto& w = hero->weapons;
        w.sword_Hand = Mesh("Sword", hand);
        w.sword_Hand->AddComponent<nb::BoxCollider>();
        // The weapon set has no field for the scabbard. It is found as the parent of the sheathed
        // sword, so this nesting matters: the sword goes in the cover, the cover on the back.
        cover = Mesh("Scabbard", back);
        w.sword_Holster = Mesh("SheathedSword", cover);
        w.bow_Hand = Mesh("Bow", nullptr);
        w.bow_Arrow = Mesh("NockedArrow", w.bow_Hand.Get());
        w.bow_Holster = Mesh("BowOnBack", nullptr);
        w.bow_Quiver = Mesh("QuiverCase", nullptr);
        nb::GameObject* spawn = scene.CreateObject("ArrowPosition", &root->transform());
        hero->ArrowPosition = &spawn->transform();
        aimMarker = scene.CreateObject("AimMarker", &spawn->transform());
        // Starts switched off, so that seeing it on later proves the cycle did it.
        aimMarker->SetActive(false);
    }
    ~HeroWeapons() override { GameConstants::currentSword = 0; }

    // Weapons are hidden through their renderer while the object stays active, so activeSelf would
    // not tell. The aim marker is the other way round and is checked by activeSelf.
    static bool Shown(const nb::Ref<nb::GameObject>& go) {
        return go->GetComponent<nb::MeshRenderer>()->IsEnabled();
    }
    void Run(float seconds) {
        // Rounds to the nearest frame: 0.25 s is 15 frames, and adding a half keeps a quotient of
        // 14.999 from being cut to 14.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) engine.Frame(kDt);
    }
};

TEST_F(HeroWeapons, unarmed_set_up_hides_every_weapon_including_the_cover) {
    hero->SetWeaponStatus();
    const auto& w = hero->weapons;
    for (const auto* r : {&w.sword_Hand, &w.sword_Holster, &w.bow_Hand, &w.bow_Holster, &w.bow_Quiver})
        EXPECT_FALSE(Shown(*r)) << (*r)->name();
    EXPECT_FALSE(cover->GetComponent<nb::MeshRenderer>()->IsEnabled());
}

TEST_F(HeroWeapons, cycle_goes_unarmed_sword_bow_unarmed_and_shows_the_holstered_weapon) {
    hero->SetWeaponStatus();
    const auto& w = hero->weapons;
    // No frame runs in this test: the state, the renderers and the marker must all be right as
    // soon as the call returns.
    hero->NextWeapon();
    EXPECT_EQ(hero->weaponState, W::Sword);
    EXPECT_TRUE(Shown(w.sword_Holster));
    EXPECT_TRUE(cover->GetComponent<nb::MeshRenderer>()->IsEnabled());
    // Selecting shows the weapon in its holster only; moving it to the hand is the job of the draw
    // routine.
    EXPECT_FALSE(Shown(w.sword_Hand));
    EXPECT_FALSE(Shown(w.bow_Holster));
    EXPECT_FALSE(aimMarker->activeSelf());

    hero->NextWeapon();
    EXPECT_EQ(hero->weaponState, W::Bow);
    EXPECT_TRUE(Shown(w.bow_Holster));
    EXPECT_TRUE(Shown(w.bow_Quiver));
    EXPECT_FALSE(Shown(w.bow_Hand));
    EXPECT_FALSE(Shown(w.sword_Holster));
    EXPECT_FALSE(cover->GetComponent<nb::MeshRenderer>()->IsEnabled());
    EXPECT_TRUE(aimMarker->activeSelf());

    hero->NextWeapon();  // no rifle or pistol holster: back to unarmed
    EXPECT_EQ(hero->weaponState, W::None);
    EXPECT_FALSE(Shown(w.bow_Holster));
    EXPECT_FALSE(Shown(w.bow_Quiver));
    EXPECT_FALSE(aimMarker->activeSelf());
    EXPECT_TRUE(hero->canNextWeapon);
}

TEST_F(HeroWeapons, cycle_skips_weapons_without_holsters_and_includes_those_with_one) {
    struct Case {
        const char* name;
        bool swordHolster, rifleHolster;
        std::vector<W> cycle;
    };
    // Each list is what successive calls must give from unarmed. The first row goes one step past
    // None to show that the cycle wraps and skips the sword again.
    const Case cases[] = {
        {"no sword holster", false, false, {W::Bow, W::None, W::Bow}},
        {"with a rifle holster", true, true, {W::Sword, W::Bow, W::Rifle, W::None}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row ends on the bow, so the state has to be reset for the second to begin
        // unarmed.
        hero->weaponState = W::None;
        // The sheathed sword is kept and put back after the row, since both rows share one hero.
        nb::Ref<nb::GameObject> sheathed = hero->weapons.sword_Holster;
        if (!c.swordHolster) hero->weapons.sword_Holster = nullptr;
        if (c.rifleHolster) hero->weapons.rifle_Holster = Mesh("RifleOnBack", nullptr);
        for (W expected : c.cycle) {
            hero->NextWeapon();
            EXPECT_EQ(hero->weaponState, expected);
        }
        hero->weapons.sword_Holster = sheathed;
        hero->weapons.rifle_Holster = nullptr;
    }
}

TEST_F(HeroWeapons, cycle_is_refused_outside_the_base_mode) {
    hero->baseState = HeroCtrl::BaseState::Climb;
    hero->NextWeapon();
    EXPECT_EQ(hero->weaponState, W::None);
    EXPECT_TRUE(hero->canNextWeapon);
}

TEST_F(HeroWeapons, chosen_sword_skin_replaces_the_built_in_sword_and_scabbard) {
    // Skin templates: a sword and a scabbard whose child 0 is its sheathed sword.
    nb::GameObject* skinSword = Mesh("GoldSword", nullptr);
    skinSword->transform().SetLocalPosition({0, 0, 0.5f});
    nb::GameObject* skinCover = Mesh("GoldScabbard", nullptr);
    skinCover->transform().SetLocalPosition({0.1f, 0, 0});
    Mesh("GoldSheathed", skinCover);
    // Entry 0 is the built-in sword and entry 1 the skin, in both lists, so a single index picks a
    // sword together with its cover.
    hero->swords = {hero->weapons.sword_Hand, skinSword};
    hero->swordCovers = {cover, skinCover};
    nb::GameObject* oldSword = hero->weapons.sword_Hand.Get();

    GameConstants::currentSword = 1;
    hero->SetWeaponStatus();
    nb::GameObject* newSword = hero->weapons.sword_Hand.Get();
    ASSERT_NE(newSword, oldSword);
    EXPECT_EQ(newSword->name(), "GoldSword");
    // The new sword must take the old one's place under the hand and keep its template's own
    // offset of 0.5 along z.
    EXPECT_EQ(newSword->transform().parent(), &hand->transform());
    EXPECT_EQ(newSword->transform().localPosition(), nb::Vec3(0, 0, 0.5f));
    EXPECT_FALSE(oldSword->activeSelf());
    EXPECT_FALSE(cover->activeSelf());
    ASSERT_TRUE(hero->weapons.sword_Holster);
    // The holster reference must move to the new cover's child as well, or later swaps would
    // toggle the sword in the hidden scabbard.
    EXPECT_EQ(hero->weapons.sword_Holster->name(), "GoldSheathed");
    nb::Transform* newCover = hero->weapons.sword_Holster->transform().parent();
    EXPECT_EQ(newCover->parent(), &back->transform());
    EXPECT_EQ(newCover->localPosition(), nb::Vec3(0.1f, 0, 0));
}

TEST_F(HeroWeapons, unknown_sword_skin_keeps_the_built_in_sword_with_a_log_line) {
    nb::LogCapture log;
    nb::GameObject* builtIn = hero->weapons.sword_Hand.Get();
    // No skin list is filled in this test, so 7 has no entry to pick.
    GameConstants::currentSword = 7;
    hero->SetWeaponStatus();
    EXPECT_EQ(hero->weapons.sword_Hand.Get(), builtIn);
    EXPECT_TRUE(builtIn->activeSelf());
    EXPECT_TRUE(log.Contains("no sword skin 7"));
}

TEST_F(HeroWeapons, draw_swaps_hand_and_holster_after_its_time_and_holster_swaps_back) {
    const auto& w = hero->weapons;
    hero->SetWeaponStatus();
    // Puts the sword in its holster and shows it there, the state a draw starts from.
    hero->NextWeapon();
    hero->StartRoutine(hero->DrawHolster(0.3f, w.sword_Hand->GetComponent<nb::MeshRenderer>(),
                                         w.sword_Holster->GetComponent<nb::MeshRenderer>()));
    // Checked before any frame: starting the routine already runs it up to its first wait, so a
    // second draw is blocked at once.
    EXPECT_FALSE(hero->canDrawHolster);
    Run(0.25f);
    EXPECT_FALSE(Shown(w.sword_Hand));
    EXPECT_FALSE(hero->canDrawHolster);
    // Brings the total to 0.35 s, just past the draw time of 0.3, while the check before it stood
    // at 0.25.
    Run(0.1f);
    EXPECT_TRUE(Shown(w.sword_Hand));
    EXPECT_FALSE(Shown(w.sword_Holster));
    EXPECT_TRUE(hero->canDrawHolster);

    hero->StartRoutine(hero->JustHolster());
    Run(0.35f);
    EXPECT_FALSE(Shown(w.sword_Hand));
    EXPECT_TRUE(Shown(w.sword_Holster));
    EXPECT_EQ(hero->weaponState, W::Sword) << "the caller decides what comes next";
}

TEST_F(HeroWeapons, star_leaves_the_hand_after_three_tenths_and_the_throw_ends_at_six_tenths) {
    nb::GameObject* star = scene.CreateObject("StarTemplate");
    hero->weapons.surrikens = star;
    nb::GameObject* handPoint = scene.CreateObject("SurrikenHandPosition", &root->transform());
    handPoint->transform().SetLocalPosition({0.3f, 1.4f, 0.6f});
    hero->surrikenHandPosition = &handPoint->transform();
    hero->isSurrikenThrow = true;
    hero->StartRoutine(hero->showSurrikenThrow());
    // The template is itself a top-level object of that name, so the count is 1 before the throw
    // and 2 once a star has left.
    const auto stars = [&] {
        int n = 0;
        for (nb::GameObject* go : scene.roots()) n += go->name() == "StarTemplate" ? 1 : 0;
        return n;
    };
    Run(0.25f);
    EXPECT_EQ(stars(), 1);
    Run(0.1f);
    EXPECT_EQ(stars(), 2);
    EXPECT_TRUE(hero->isSurrikenThrow);
    // Now at 0.65 s; the check before it, at 0.35, found the throw still going on after the star
    // had left.
    Run(0.3f);
    EXPECT_FALSE(hero->isSurrikenThrow);
}

TEST_F(HeroWeapons, throw_without_a_star_template_still_ends_and_says_so) {
    nb::LogCapture log;
    hero->isSurrikenThrow = true;
    hero->StartRoutine(hero->showSurrikenThrow());
    // Longer than the 0.6 s of a full throw, so the flag must have been cleared even though no
    // star could be made.
    Run(0.7f);
    EXPECT_FALSE(hero->isSurrikenThrow);
    EXPECT_TRUE(log.Contains("no star template"));
}

TEST_F(HeroWeapons, bow_shot_shows_the_nocked_arrow_and_spends_it_one_second_after_the_press) {
    const auto& w = hero->weapons;
    // Turned off first, so that seeing the arrow later proves the routine showed it.
    w.bow_Arrow->GetComponent<nb::MeshRenderer>()->SetEnabled(false);
    hero->Arrow = scene.CreateObject("ArrowTemplate");
    hero->isArrowReleased = true;
    hero->StartRoutine(hero->HideArrow());
    Run(0.25f);
    EXPECT_TRUE(Shown(w.bow_Arrow));
    EXPECT_EQ(hero->maxArrowContains, 5);
    // At 0.95 s the arrow still counts as unspent; the last 0.1 s crosses the one-second mark and
    // takes the count from 5 to 4.
    Run(0.7f);
    EXPECT_EQ(hero->maxArrowContains, 5);
    Run(0.1f);
    EXPECT_EQ(hero->maxArrowContains, 4);
    EXPECT_FALSE(Shown(w.bow_Arrow));
    EXPECT_FALSE(hero->isArrowReleased);
}

}  // namespace

}  // namespace hero_weapons
