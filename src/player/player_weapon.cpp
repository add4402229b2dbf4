/*
 * Turns a weapon's contact with an object into damage. A table row for each weapon kind supplies
 * the power and flags. WeaponAttack looks up the row, lets a guard's shield refuse thrown weapons
 * and counts the accepted ones, then hands the numbers to AttackEffect, which picks the damage
 * routine by the target's tag. A target whose tag or component does not fit takes no damage and is
 * only logged.
 */
#include "player/player_weapon.h"

#include <string>

#include "core/game_constants.h"
#include "player/hero_ctrl.h"
#include "player/hero_hud.h"
#include "player/weapon_targets.h"

const std::array<PlayerWeapon::Kind, 8>& PlayerWeapon::Kinds() {
    using W = Weapon;
    using G = GameConstants;
    // Rows must stay in the order of the Weapon values, because KindOf indexes by value. A row
    // marked thrown needs a counter that is not null, since WeaponAttack increments through it.
    static const std::array<Kind, 8> table = {{
        {W::Left_Hand, "Left_Hand", 20, true, false, false, nullptr, {}},
        {W::Right_Hand, "Right_Hand", 20, true, false, false, nullptr, {}},
        {W::Left_Leg, "Left_Leg", 30, true, false, false, nullptr, {}},
        {W::Right_Leg, "Right_Leg", 30, true, false, false, nullptr, {}},
        {W::Arrow, "Arrow", 1000, false, true, true, &G::EnemyDiedByArrowCounter,
         "Warning! They have shield, You can't kill him with arrows."},
        {W::Surriken, "Surriken", 50, false, false, true, &G::EnemyDiedBySurrikenCounter,
         "Warning! They have shield, You can't kill him with surriken."},
        {W::Sword, "Sword", 50, true, false, false, nullptr, {}},
        {W::Sheild, "Sheild", 10, true, false, false, nullptr, {}},
    }};
    return table;
}

const PlayerWeapon::Kind& PlayerWeapon::KindOf(Weapon weapon) {
    // A negative value becomes a huge index here, so the single bound check catches it too and the
    // Left_Hand row answers.
    const auto i = static_cast<std::size_t>(weapon);
    return i < Kinds().size() ? Kinds()[i] : Kinds()[0];
}

std::vector<std::pair<std::string_view, PlayerWeapon::Weapon>> nb::EnumNames<PlayerWeapon::Weapon>::Get() {
    std::vector<std::pair<std::string_view, PlayerWeapon::Weapon>> names;
    // Scene names come from the same table, so a renamed row no longer matches scenes that hold
    // the old name.
    for (const auto& k : PlayerWeapon::Kinds()) names.emplace_back(k.name, k.weapon);
    return names;
}

void PlayerWeapon::Describe(nb::TypeBuilder<PlayerWeapon>& t) {
    t.Field("currentWeapon", &PlayerWeapon::currentWeapon);
}

void PlayerWeapon::WarnOnce(const std::string& what) {
    // One flag covers every message: after the first, a different problem on the same weapon stays
    // silent too.
    if (warned_) return;
    warned_ = true;
    nb::Log::Warning("PlayerWeapon on " + gameObject().Path() + ": " + what);
}

void PlayerWeapon::WeaponAttack(nb::GameObject* target) {
    // Any hit ends the slow motion an arrow's ride-along may have left.
    Time().timeScale = 1;
    if (!target) return;
    const Kind& kind = KindOf(currentWeapon);
    if (kind.thrown && target->tag() == "Enemy") {
        const EnemyHitTarget* enemy = target->GetComponent<EnemyHitTarget>();
        // True means that the shield refuses, whatever the method's name suggests: the hit ends
        // with a warning, no damage and no count.
        if (enemy && enemy->IsArrowAndSurrikenAccepted()) {
            nb::GameObject* hudObject = engine().FindWithTag("HUD");
            HeroHud* hud = hudObject ? hudObject->GetComponent<HeroHud>() : nullptr;
            if (hud) {
                hud->showWarnningForUser(std::string(kind.warning));
            } else {
                WarnOnce("no HUD to show \"" + std::string(kind.warning) + "\"");
            }
            return;
        }
        // Only a living guard that takes the hit counts: passers-by and the dead do not win a
        // "kill them with the bow" objective.
        if (enemy && enemy->IsAlive()) ++*kind.counter;
    }
    // The count above comes before the damage, so IsAlive still gives the guard's state before
    // this hit and a killing arrow counts.
    AttackEffect(target, kind.power, kind.isDefend, kind.isArrow);
}

void PlayerWeapon::AttackEffect(nb::GameObject* target, int pHittingPower, bool isDefend, bool isArrow) {
    if (!target) return;
    const std::string& tag = target->tag();
    if (tag == "Enemy") {
        int power = pHittingPower;
        if (GameConstants::boostFactore >= 1) {
            Time().timeScale = 1;
            // The boost is a percentage of the base power with the fraction dropped: 25 on a
            // sword's 50 adds 12.5, cut to 12, for 62 in all.
            power += static_cast<int>(static_cast<float>(GameConstants::boostFactore) / 100.0f *
                                      static_cast<float>(pHittingPower));
        }
        if (EnemyHitTarget* enemy = target->GetComponent<EnemyHitTarget>()) {
            enemy->GotHit(power, isDefend, isArrow);
        } else {
            WarnOnce(target->Path() + " is tagged Enemy but cannot take hits");
        }
    } else if (tag == "Player") {
        if (HeroCtrl* hero = target->GetComponent<HeroCtrl>()) {
            // Integer halving of the unboosted power: a sword's 50 arrives as 25.
            hero->GotHit(pHittingPower / 2);
        } else {
            WarnOnce(target->Path() + " is tagged Player but has no HeroCtrl");
        }
    } else if (tag == "Civillion") {
        if (CivilianHitTarget* civilian = target->GetComponent<CivilianHitTarget>()) {
            civilian->showDiedCivilion();
        } else {
            WarnOnce(target->Path() + " is tagged Civillion but cannot take hits");
        }
    } else {
        WarnOnce(target->Path() + " (tag \"" + tag + "\") takes no weapon hits");
    }
}
