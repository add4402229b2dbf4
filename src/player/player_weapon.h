#pragma once
// The component on every object that can hurt somebody: fists, feet and swords of the hero and
// the guards, the guards' shields, the flying arrows and stars. Whoever notices a hit (a contact
// rule of the hero, a guard, a civilian or a yard prop) calls WeaponAttack on the hitting
// object's PlayerWeapon with the struck object; the weapon turns its kind into a hitting power
// and hands it to the target's own damage routine, chosen by the target's tag.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/core.h"

class PlayerWeapon : public nb::Component {
    NB_COMPONENT(PlayerWeapon)

    /// Weapon kinds; the values are stored in scene files as names.
    enum class Weapon : std::int32_t {
        Left_Hand = 0,
        Right_Hand = 1,
        Left_Leg = 2,
        Right_Leg = 3,
        Arrow = 4,
        Surriken = 5,
        Sword = 6,
        Sheild = 7
    };

    /// What a kind of weapon does to whoever it strikes, written once.
    struct Kind {
        Weapon weapon;
        std::string_view name;
        int power;
        /// The blow may be parried.
        bool isDefend;
        /// Reported to the struck guard as an arrow hit.
        bool isArrow;
        /// Thrown weapons: a guard with a shield against them refuses the hit with `warning`, and
        /// a hit on a guard that takes it counts in `counter`.
        bool thrown;
        int* counter;
        std::string_view warning;
    };
    static const std::array<Kind, 8>& Kinds();
    /// The row of a kind (Left_Hand for a value outside the enumeration).
    static const Kind& KindOf(Weapon weapon);

    Weapon currentWeapon = Weapon::Left_Hand;

    /// Delivers this weapon's hit to `target` (a null target is ignored).
    void WeaponAttack(nb::GameObject* target);
    /// Routes a hit of `pHittingPower` by the target's tag: "Enemy" to its EnemyHitTarget,
    /// "Player" to HeroCtrl::GotHit at half power, "Civillion" to its CivilianHitTarget.
    void AttackEffect(nb::GameObject* target, int pHittingPower, bool isDefend, bool isArrow);

    static void Describe(nb::TypeBuilder<PlayerWeapon>& t);

  private:
    /// Logs once per weapon that a target could not take the hit.
    void WarnOnce(const std::string& what);
    bool warned_ = false;
};

template <>
struct nb::EnumNames<PlayerWeapon::Weapon> {
    static std::vector<std::pair<std::string_view, PlayerWeapon::Weapon>> Get();
};
