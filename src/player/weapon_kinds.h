#pragma once
// What each of the hero's weapon states means to his model, his animator and his HUD, written
// once next to the type it describes and read by the weapon cycle, the draw and holster
// swaps, the armed mode and the HUD's buttons.
#include <array>
#include <string_view>

#include "player/hero_ctrl.h"

struct WeaponKind {
    using Slot = nb::Ref<nb::GameObject> HeroCtrl::Weapons::*;

    HeroCtrl::WeaponState state;
    /// The animator bool that is true while this weapon is drawn (empty: unarmed).
    std::string_view animatorBool;
    /// The model in the hand and the one on the body (null members: unarmed).
    Slot hand = nullptr;
    Slot holster = nullptr;
    /// Seconds until the hand model shows when drawing, and the holster model when putting away.
    float drawTime = 0;
    float holsterTime = 0;
    /// Selecting this weapon hides the scabbard (the sword's own cover shows with the sword;
    /// the firearms leave it as it is).
    bool hidesSwordCover = false;

    /// The HUD's buttons while this weapon is drawn: picture indexes into weaponSprites and
    /// movesSprites (-1: the button is hidden); `refreshesButtons` false leaves them as they were.
    struct Buttons {
        bool refreshesButtons = false;
        int weaponSprite = -1;
        int punchSprite = -1;
        int kickSprite = -1;
        bool showsThrow = false;
        bool showsArrowCounter = false;
    } buttons;
};

/// The rows in WeaponState order.
const std::array<WeaponKind, 5>& WeaponKinds();
/// The row of a state (None for a value outside the enumeration).
const WeaponKind& KindOf(HeroCtrl::WeaponState state);
