// The hero's weapon models: the sword skin chosen in the menu, the weapon cycle, the timed
// swaps between hand and holster meshes, the star throw and the bow shot.
#include <string>

#include "core/game_constants.h"
#include "core/play_time.h"
#include "platform/assets/instantiate.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "player/hero_ctrl.h"
#include "player/weapon_kinds.h"

// Gives an empty reference both for an unset slot and for an object without a mesh renderer, so
// callers can pass optional weapon models without checking them first.
nb::Ref<nb::MeshRenderer> HeroCtrl::RendererOf(const nb::Ref<nb::GameObject>& object) {
    nb::GameObject* go = object.Get();
    return go ? go->GetComponent<nb::MeshRenderer>() : nullptr;
}

void HeroCtrl::ShowRenderer(const nb::Ref<nb::GameObject>& object, bool visible) {
    if (nb::MeshRenderer* r = RendererOf(object).Get()) r->SetEnabled(visible);
}

// The cover has no slot of its own: it is whatever object the holstered sword hangs under, so the
// answer changes as soon as sword_Holster is reassigned.
nb::GameObject* HeroCtrl::SwordCover() const {
    nb::GameObject* sheathed = weapons.sword_Holster.Get();
    if (!sheathed || !sheathed->transform().parent()) return nullptr;
    return &sheathed->transform().parent()->gameObject();
}

// Acts on the model sword_Hand holds at the moment of the call, so once SetWeaponStatus has put a
// skin in the hand it is the skin's box that switches.
void HeroCtrl::SetSwordColliderEnabled(bool enabled) {
    // Set-up has already refused a sword without its hit shape.
    nb::GameObject* sword = weapons.sword_Hand.Get();
    if (nb::BoxCollider* box = sword ? sword->GetComponent<nb::BoxCollider>() : nullptr)
        box->SetEnabled(enabled);
}

// Applies the chosen sword skin first and hides the models second, so that for an unarmed hero the
// fresh copies are hidden too. When a skin is found, sword_Hand must be set, because it is
// dereferenced without a check.
void HeroCtrl::SetWeaponStatus() {
    const int k = GameConstants::currentSword;
    // Values below 1 keep the built-in sword. The number indexes both lists directly: with two
    // entries in each, 1 picks the second and 2 is out of range, which only logs the warning.
    if (k >= 1) {
        const auto index = static_cast<std::size_t>(k);
        nb::GameObject* skin = index < swords.size() ? swords[index].Get() : nullptr;
        nb::GameObject* skinCover = index < swordCovers.size() ? swordCovers[index].Get() : nullptr;
        if (!skin || !skinCover) {
            nb::Log::Warning("HeroCtrl: no sword skin " + std::to_string(k) + "; the built-in sword stays");
        } else {
            // The copies take the templates' own local poses under the old models' parents.
            nb::GameObject& oldSword = *weapons.sword_Hand;
            nb::GameObject* swordCopy = nb::Instantiate(*skin, oldSword.transform().parent());
            oldSword.SetActive(false);
            weapons.sword_Hand = swordCopy;

            // The old cover must be looked up before sword_Holster changes below, since
            // SwordCover() finds it through that slot.
            nb::GameObject* oldCover = SwordCover();
            nb::Transform* coverParent = oldCover ? oldCover->transform().parent() : nullptr;
            nb::GameObject* coverCopy = nb::Instantiate(*skinCover, coverParent);
            if (oldCover) oldCover->SetActive(false);
            // The sheathed sword is expected as the cover copy's first child; storing it makes
            // SwordCover() lead to the new cover from here on.
            nb::Transform* sheathed = coverCopy ? coverCopy->transform().GetChild(0) : nullptr;
            weapons.sword_Holster = sheathed ? &sheathed->gameObject() : nullptr;
        }
    }
    if (weaponState == WeaponState::None) {
        // An unarmed hero shows no weapon at all.
        ShowRenderer(weapons.sword_Hand, false);
        ShowRenderer(weapons.sword_Holster, false);
        ShowRenderer(SwordCover(), false);
        ShowRenderer(weapons.bow_Hand, false);
        ShowRenderer(weapons.bow_Holster, false);
        ShowRenderer(weapons.bow_Quiver, false);
        ShowRenderer(weapons.rifle_Hand, false);
        ShowRenderer(weapons.rifle_Holster, false);
        ShowRenderer(weapons.pistol_Hand, false);
        ShowRenderer(weapons.pistol_Holster, false);
    }
}

// Steps only in the Base state, and hides or shows meshes at once instead of going through the
// timed DrawHolster swap.
void HeroCtrl::NextWeapon() {
    if (baseState != BaseState::Base || !canNextWeapon) return;
    canNextWeapon = false;

    // The next weapon the hero carries: one without a holster model is skipped, and past the
    // last one he is unarmed again.
    const auto step = [this] {
        weaponState = static_cast<WeaponState>(static_cast<std::int32_t>(weaponState) + 1);
    };
    step();
    // The size test stands before KindOf, so no row is asked for past the end of the table.
    while (weaponState != WeaponState::None && static_cast<std::size_t>(weaponState) < WeaponKinds().size() &&
           !(weapons.*KindOf(weaponState).holster)) {
        step();
    }
    if (static_cast<std::size_t>(weaponState) >= WeaponKinds().size()) weaponState = WeaponState::None;

    // Only the chosen weapon shows, on the body; the quiver goes with the bow.
    const WeaponKind& chosen = KindOf(weaponState);
    // The chosen row is recognised by its address, so KindOf must return a reference into this
    // same table; a copy would never match and no holster would show.
    for (const WeaponKind& k : WeaponKinds()) {
        if (!k.hand) continue;
        ShowRenderer(weapons.*k.hand, false);
        ShowRenderer(weapons.*k.holster, &k == &chosen);
    }
    ShowRenderer(weapons.bow_Quiver, weaponState == WeaponState::Bow);
    if (weaponState == WeaponState::Sword) ShowRenderer(SwordCover(), true);
    if (chosen.hidesSwordCover) ShowRenderer(SwordCover(), false);

    // The bow's aim marker shows while the bow is chosen.
    nb::Transform* spawn = ArrowPosition.Get();
    nb::Transform* marker = spawn ? spawn->GetChild(0) : nullptr;
    // For any other weapon the marker keeps the state it had.
    if (marker && (weaponState == WeaponState::Sword || weaponState == WeaponState::Bow ||
                   weaponState == WeaponState::None)) {
        marker->gameObject().SetActive(weaponState == WeaponState::Bow);
    }
    canNextWeapon = true;
}

// The renderers are tested after the wait because the models may have gone meanwhile;
// canDrawHolster stays false until the swap is done.
nb::Routine HeroCtrl::DrawHolster(float sec, nb::Ref<nb::MeshRenderer> on, nb::Ref<nb::MeshRenderer> off) {
    canDrawHolster = false;
    co_await play_time::Wait(Time(), sec);
    if (on) on->SetEnabled(true);
    if (off) off->SetEnabled(false);
    canDrawHolster = true;
}

// The blade stops hitting at once, while the meshes swap only after holsterTime and the animator
// flag clears last. The weapon kind is fixed at the start, so a later change of weaponState does
// not affect this holstering.
nb::Routine HeroCtrl::JustHolster() {
    const WeaponKind& kind = KindOf(weaponState);
    if (!kind.hand) co_return;
    SetSwordColliderEnabled(false);
    SetSwordTrail(false);
    co_await DrawHolster(kind.holsterTime, RendererOf(weapons.*kind.holster), RendererOf(weapons.*kind.hand));
    SetBool(kind.animatorBool, false);
}

// The star leaves the hand at 0.3 s and isSurrikenThrow clears at 0.6 s, even when nothing could
// be released.
nb::Routine HeroCtrl::showSurrikenThrow() {
    co_await play_time::Wait(Time(), 0.3f);
    nb::GameObject* star = weapons.surrikens.Get();
    nb::Transform* hand = surrikenHandPosition.Get();
    if (star && hand) {
        nb::Instantiate(*star, hand->position(), hand->rotation());
    } else {
        nb::Log::Warning("HeroCtrl: no star template or hand position; the throw releases nothing");
    }
    co_await play_time::Wait(Time(), 0.3f);
    isSurrikenThrow = false;
}

// The arrow mesh appears at 0.2 s and is hidden at 1.0 s, the moment the flying copy is created at
// ArrowPosition, so the one seems to become the other.
nb::Routine HeroCtrl::HideArrow() {
    co_await play_time::Wait(Time(), 0.2f);
    ShowRenderer(weapons.bow_Arrow, true);
    co_await play_time::Wait(Time(), 0.8f);
    ShowRenderer(weapons.bow_Arrow, false);
    nb::GameObject* arrow = Arrow.Get();
    nb::Transform* spawn = ArrowPosition.Get();
    if (arrow && spawn) {
        --maxArrowContains;
        nb::Instantiate(*arrow, spawn->position(), spawn->rotation());
    } else {
        // Nothing leaves the bow, so the quiver keeps its arrow.
        nb::Log::Warning("HeroCtrl: no arrow template or spawn point; the shot releases nothing");
    }
    isArrowReleased = false;
}
