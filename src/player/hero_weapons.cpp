// The hero's weapon models: the sword skin chosen in the menu, the weapon cycle, the timed
// swaps between hand and holster meshes, the star throw and the bow shot.
#include <string>

#include "core/game_constants.h"
#include "platform/assets/instantiate.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "player/hero_ctrl.h"

nb::Ref<nb::MeshRenderer> HeroCtrl::RendererOf(const nb::Ref<nb::GameObject>& object) {
    nb::GameObject* go = object.Get();
    return go ? go->GetComponent<nb::MeshRenderer>() : nullptr;
}

void HeroCtrl::ShowRenderer(const nb::Ref<nb::GameObject>& object, bool visible) {
    if (nb::MeshRenderer* r = RendererOf(object).Get()) r->SetEnabled(visible);
}

nb::GameObject* HeroCtrl::SwordCover() const {
    nb::GameObject* sheathed = weapons.sword_Holster.Get();
    if (!sheathed || !sheathed->transform().parent()) return nullptr;
    return &sheathed->transform().parent()->gameObject();
}

void HeroCtrl::SetSwordColliderEnabled(bool enabled) {
    nb::GameObject& sword = *weapons.sword_Hand;
    nb::BoxCollider* box = sword.GetComponent<nb::BoxCollider>();
    if (!box) throw nb::MissingReference("sword_Hand has no BoxCollider");
    box->SetEnabled(enabled);
}

void HeroCtrl::SetWeaponStatus() {
    const int k = GameConstants::currentSword;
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

            nb::GameObject* oldCover = SwordCover();
            nb::Transform* coverParent = oldCover ? oldCover->transform().parent() : nullptr;
            nb::GameObject* coverCopy = nb::Instantiate(*skinCover, coverParent);
            if (oldCover) oldCover->SetActive(false);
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

void HeroCtrl::NextWeapon() {
    if (baseState != BaseState::Base || !canNextWeapon) return;
    canNextWeapon = false;

    const auto showAimMarker = [this](bool on) {
        nb::Transform* spawn = ArrowPosition.Get();
        if (nb::Transform* marker = spawn ? spawn->GetChild(0) : nullptr) marker->gameObject().SetActive(on);
    };
    const auto hideBow = [this] {
        ShowRenderer(weapons.bow_Hand, false);
        ShowRenderer(weapons.bow_Holster, false);
        ShowRenderer(weapons.bow_Quiver, false);
    };
    const auto hideRifle = [this] {
        ShowRenderer(weapons.rifle_Hand, false);
        ShowRenderer(weapons.rifle_Holster, false);
    };
    const auto hidePistol = [this] {
        ShowRenderer(weapons.pistol_Hand, false);
        ShowRenderer(weapons.pistol_Holster, false);
    };
    const auto next = [this] {
        weaponState = static_cast<WeaponState>(static_cast<std::int32_t>(weaponState) + 1);
    };

    next();
    if (weaponState == WeaponState::Sword) {
        if (!weapons.sword_Holster) {
            next();
        } else {
            ShowRenderer(weapons.sword_Holster, true);
            ShowRenderer(SwordCover(), true);
            ShowRenderer(weapons.sword_Hand, false);
            hideBow();
            hideRifle();
            hidePistol();
            showAimMarker(false);
        }
    }
    if (weaponState == WeaponState::Bow) {
        if (!weapons.bow_Holster) {
            next();
        } else {
            ShowRenderer(weapons.bow_Holster, true);
            ShowRenderer(weapons.bow_Quiver, true);
            ShowRenderer(weapons.sword_Hand, false);
            ShowRenderer(weapons.sword_Holster, false);
            ShowRenderer(SwordCover(), false);
            ShowRenderer(weapons.bow_Hand, false);
            hideRifle();
            hidePistol();
            showAimMarker(true);
        }
    }
    if (weaponState == WeaponState::Rifle) {
        if (!weapons.rifle_Holster) {
            next();
        } else {
            ShowRenderer(weapons.rifle_Holster, true);
            ShowRenderer(weapons.sword_Hand, false);
            ShowRenderer(weapons.sword_Holster, false);
            hideBow();
            ShowRenderer(weapons.rifle_Hand, false);
            hidePistol();
        }
    }
    if (weaponState == WeaponState::Pistol) {
        if (!weapons.pistol_Holster) {
            next();
        } else {
            ShowRenderer(weapons.pistol_Holster, true);
            ShowRenderer(weapons.sword_Hand, false);
            ShowRenderer(weapons.sword_Holster, false);
            hideBow();
            hideRifle();
            ShowRenderer(weapons.pistol_Hand, false);
        }
    }
    if (static_cast<std::int32_t>(weaponState) > static_cast<std::int32_t>(WeaponState::Pistol)) {
        weaponState = WeaponState::None;
    }
    if (weaponState == WeaponState::None) {
        // The sword cover keeps its visibility.
        ShowRenderer(weapons.sword_Hand, false);
        ShowRenderer(weapons.sword_Holster, false);
        hideBow();
        hideRifle();
        hidePistol();
        showAimMarker(false);
    }
    canNextWeapon = true;
}

nb::Routine HeroCtrl::DrawHolster(float sec, nb::Ref<nb::MeshRenderer> on, nb::Ref<nb::MeshRenderer> off) {
    canDrawHolster = false;
    co_await nb::Wait(sec);
    if (on) on->SetEnabled(true);
    if (off) off->SetEnabled(false);
    canDrawHolster = true;
}

nb::Routine HeroCtrl::JustHolster() {
    switch (weaponState) {
        case WeaponState::None:
            break;
        case WeaponState::Sword:
            co_await DrawHolster(0.3f, RendererOf(weapons.sword_Holster), RendererOf(weapons.sword_Hand));
            SetBool("Sword", false);
            break;
        case WeaponState::Bow:
            co_await DrawHolster(0.6f, RendererOf(weapons.bow_Holster), RendererOf(weapons.bow_Hand));
            SetBool("Bow", false);
            break;
        case WeaponState::Rifle:
            co_await DrawHolster(0.9f, RendererOf(weapons.rifle_Holster), RendererOf(weapons.rifle_Hand));
            SetBool("Rifle", false);
            break;
        case WeaponState::Pistol:
            co_await DrawHolster(0.6f, RendererOf(weapons.pistol_Holster), RendererOf(weapons.pistol_Hand));
            SetBool("Pistol", false);
            break;
    }
}

nb::Routine HeroCtrl::showSurrikenThrow() {
    co_await nb::Wait(0.3f);
    nb::GameObject* star = weapons.surrikens.Get();
    nb::Transform* hand = surrikenHandPosition.Get();
    if (star && hand) {
        nb::Instantiate(*star, hand->position(), hand->rotation());
    } else {
        nb::Log::Warning("HeroCtrl: no star template or hand position; the throw releases nothing");
    }
    co_await nb::Wait(0.3f);
    isSurrikenThrow = false;
}

nb::Routine HeroCtrl::HideArrow() {
    co_await nb::Wait(0.2f);
    ShowRenderer(weapons.bow_Arrow, true);
    co_await nb::Wait(0.8f);
    --maxArrowContains;
    ShowRenderer(weapons.bow_Arrow, false);
    nb::GameObject* arrow = Arrow.Get();
    nb::Transform* spawn = ArrowPosition.Get();
    if (arrow && spawn) {
        nb::Instantiate(*arrow, spawn->position(), spawn->rotation());
    } else {
        nb::Log::Warning("HeroCtrl: no arrow template or spawn point; the shot releases nothing");
    }
    isArrowReleased = false;
}
