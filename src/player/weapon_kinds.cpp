/*
 * Finds a weapon state's data by using the state's number as an index into one constant table, so
 * a row out of enumeration order would give a weapon another weapon's models, times and buttons.
 */
#include "player/weapon_kinds.h"

const std::array<WeaponKind, 5>& WeaponKinds() {
    using W = HeroCtrl::WeaponState;
    using M = HeroCtrl::Weapons;
    // Built on the first call and then kept, so the references both functions hand out stay valid.
    // A row that names no buttons, like the rifle's, keeps refreshesButtons false.
    static const std::array<WeaponKind, 5> table = {{
        {.state = W::None,
         .buttons = {.refreshesButtons = true,
                     .weaponSprite = 0,
                     .punchSprite = 4,
                     .kickSprite = 3,
                     .showsThrow = true}},
        {.state = W::Sword,
         .animatorBool = "Sword",
         .hand = &M::sword_Hand,
         .holster = &M::sword_Holster,
         .drawTime = 0.3f,
         .holsterTime = 0.3f,
         .buttons = {.refreshesButtons = true, .weaponSprite = 1, .punchSprite = 0, .kickSprite = 1}},
        {.state = W::Bow,
         .animatorBool = "Bow",
         .hand = &M::bow_Hand,
         .holster = &M::bow_Holster,
         .drawTime = 0.3f,
         .holsterTime = 0.6f,
         .hidesSwordCover = true,
         .buttons =
             {.refreshesButtons = true, .weaponSprite = 2, .punchSprite = 2, .showsArrowCounter = true}},
        {.state = W::Rifle,
         .animatorBool = "Rifle",
         .hand = &M::rifle_Hand,
         .holster = &M::rifle_Holster,
         .drawTime = 0.3f,
         .holsterTime = 0.9f},
        {.state = W::Pistol,
         .animatorBool = "Pistol",
         .hand = &M::pistol_Hand,
         .holster = &M::pistol_Holster,
         .drawTime = 0.2f,
         .holsterTime = 0.6f},
    }};
    return table;
}

const WeaponKind& KindOf(HeroCtrl::WeaponState state) {
    // A negative state becomes a huge unsigned number here, so the single upper-bound test also
    // sends -1 to row 0.
    const auto i = static_cast<std::size_t>(state);
    return i < WeaponKinds().size() ? WeaponKinds()[i] : WeaponKinds()[0];
}
