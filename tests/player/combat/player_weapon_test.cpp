// What each kind of weapon does to whom it strikes, in the yard: the powers of the kind
// table, the guards' parry and arrow flags, the boost, the shield refusal and its warning, the
// arrow and star counters, and the targets that cannot take a hit.
#include <string>

#include "platform/ui/text.h"
#include "player/player_weapon.h"
#include "player/weapon_targets.h"
#include "yard.h"

namespace combat {
namespace {

using PW = PlayerWeapon::Weapon;

/// A passer-by of the yard (civilians come with their own module): any hit kills.
class Passerby : public nb::Component, public CivilianHitTarget {
    NB_COMPONENT(Passerby)
    int deaths = 0;
    // Counts calls, so a weapon that killed the same passer-by twice would show as 2.
    void showDiedCivilion() override { ++deaths; }
};

// Strikes by calling WeaponAttack directly on a chosen target, with no swing or flight, so a
// result depends on the weapon's kind and the target alone. The effects are then read from the
// dummy's record of its last hit, the global counters, the hero's health or the HUD.
class PlayerWeaponHits : public Yard {
  protected:
    // Makes a new object on each call, with its kind set before any frame runs. Keep the returned
    // reference when one weapon has to strike twice.
    PlayerWeapon& Weapon(PW kind) {
        nb::GameObject* go = engine->activeScene().CreateObject("Blade");
        go->SetTag("Weapon");
        auto* w = go->AddComponent<PlayerWeapon>();
        w->currentWeapon = kind;
        return *w;
    }
    // The tag must keep this spelling, which the table of refused targets below uses as well.
    nb::GameObject& Passer() {
        nb::GameObject* go = engine->activeScene().CreateObject("Passerby");
        go->SetTag("Civillion");
        go->AddComponent<Passerby>();
        return *go;
    }
    /// The warning the HUD types into its message layer (a letter every 0.1 s after 1 s), read
    /// once typed out; "" when nothing is typed.
    std::string Warning() {
        std::string typed;
        // 9 s covers the longest text expected here: 60 letters take 1 + 60 * 0.1 = 7 s.
        Run(9.0f, [&] {
            const std::string now = hud->cutSceneTxt ? hud->cutSceneTxt->text : std::string();
            // Keeps the longest text seen, so the message survives the HUD clearing it before the
            // run ends. Text already standing there at the start would be returned as well.
            if (now.size() > typed.size()) typed = now;
        });
        return typed;
    }
};

TEST_F(PlayerWeaponHits, each_kind_deals_the_power_of_its_table_row_to_a_guard) {
    struct Case {
        PW kind;
        int power;
        bool isDefend, isArrow;
        int arrows, stars;  // counters afterwards
    };
    const Case cases[] = {
        {PW::Left_Hand, 20, true, false, 0, 0}, {PW::Right_Hand, 20, true, false, 0, 0},
        {PW::Left_Leg, 30, true, false, 0, 0},  {PW::Right_Leg, 30, true, false, 0, 0},
        {PW::Arrow, 1000, false, true, 1, 0},   {PW::Surriken, 50, false, false, 0, 1},
        {PW::Sword, 50, true, false, 0, 0},     {PW::Sheild, 10, true, false, 0, 0},
    };
    TargetDummy& dummy = Dummy("CombatRange/ArcheryDummy");
    for (const Case& c : cases) {
        SCOPED_TRACE(PlayerWeapon::KindOf(c.kind).name);
        // Zeroed for each row, so the last two columns are what this one hit adds, not a running
        // total. The dummy's hits do add up over the rows, hence hitsBefore.
        GameConstants::EnemyDiedByArrowCounter = GameConstants::EnemyDiedBySurrikenCounter = 0;
        const int hitsBefore = dummy.hits;
        // Slow motion is switched on by hand before each hit; otherwise the check for a scale of 1
        // would pass without the hit doing anything.
        engine->clock().timeScale = 0.1f;
        Weapon(c.kind).WeaponAttack(&dummy.gameObject());
        EXPECT_EQ(dummy.hits, hitsBefore + 1);
        EXPECT_EQ(dummy.lastPower, c.power);
        EXPECT_EQ(dummy.lastIsDefend, c.isDefend);
        EXPECT_EQ(dummy.lastIsArrow, c.isArrow);
        EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, c.arrows);
        EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, c.stars);
        EXPECT_FLOAT_EQ(TimeScale(), 1.0f) << "a hit ends slow motion";
    }
}

TEST_F(PlayerWeaponHits, a_boost_adds_its_percentage_truncated_on_guards_only) {
    struct Case {
        int boost;
        PW kind;
        int power;
    };
    // Left_Hand has 20: 50% adds 10 and gives 30, while 33% adds 6.6 and gives 26.6, cut to 26.
    // Only that second row tells truncating from rounding. The last row also leaves the global
    // boost at 0.
    const Case cases[] = {
        {50, PW::Left_Hand, 30}, {33, PW::Left_Hand, 26}, {10, PW::Arrow, 1100}, {0, PW::Sword, 50}};
    TargetDummy& dummy = Dummy("CombatRange/ArcheryDummy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boost);
        GameConstants::boostFactore = c.boost;
        Weapon(c.kind).WeaponAttack(&dummy.gameObject());
        EXPECT_EQ(dummy.lastPower, c.power);
    }
}

TEST_F(PlayerWeaponHits, a_shield_refuses_arrows_and_stars_with_a_warning_and_takes_blades) {
    TargetDummy& shielded = Dummy("CombatRange/ShieldDummy");
    ASSERT_TRUE(shielded.shielded);
    Weapon(PW::Surriken).WeaponAttack(&shielded.gameObject());
    EXPECT_EQ(shielded.hits, 0);
    EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 0);
    // Read before another frame runs: the flag goes up with the refusal itself, while the text
    // takes seconds to appear.
    EXPECT_TRUE(hud->isWarnningDisplayed);
    EXPECT_EQ(Warning(), "Warning! They have shield, You can't kill him with surriken.");
    // Only the level's first warning is shown.
    Weapon(PW::Arrow).WeaponAttack(&shielded.gameObject());
    EXPECT_EQ(shielded.hits, 0);
    EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 0);
    EXPECT_EQ(Warning(), "");

    // The same dummy takes the sword's full 50, so the refusal depends on the weapon's kind and
    // the shield does not weaken a blade.
    Weapon(PW::Sword).WeaponAttack(&shielded.gameObject());
    EXPECT_EQ(shielded.hits, 1);
    EXPECT_EQ(shielded.lastPower, 50);

    // Starting the level over makes a first warning possible again, this time with the arrow's own
    // wording. The dummy is looked up anew, as the reference above was taken before the restart.
    Restart();
    Weapon(PW::Arrow).WeaponAttack(&Dummy("CombatRange/ShieldDummy").gameObject());
    EXPECT_EQ(Warning(), "Warning! They have shield, You can't kill him with arrows.");
}

TEST_F(PlayerWeaponHits, a_guard_weapon_striking_the_hero_deals_half_its_power) {
    struct Case {
        PW kind;
        int damage;
    };
    // Halves of the table's powers: 20 gives 10, 30 gives 15, 50 gives 25 and 10 gives 5. All are
    // even, so no row shows how an odd power would be rounded.
    const Case cases[] = {{PW::Left_Hand, 10}, {PW::Right_Leg, 15}, {PW::Sword, 25}, {PW::Sheild, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(PlayerWeapon::KindOf(c.kind).name);
        // Each blow lands on a fresh hero, and the damage is taken as a difference, so his
        // starting health does not matter.
        Restart();
        const int before = hero->currentHealth;
        Weapon(c.kind).WeaponAttack(&hero->gameObject());
        EXPECT_EQ(before - hero->currentHealth, c.damage);
    }
}

// A bow or star objective must be won on guards: passers-by die but do not count.
TEST_F(PlayerWeaponHits, arrows_and_stars_kill_civilians_without_counting_them) {
    // The kick stands for the blows that have no counter. The powers are 1000, 50 and 30, yet each
    // kills with one strike.
    for (PW kind : {PW::Arrow, PW::Surriken, PW::Left_Leg}) {
        SCOPED_TRACE(PlayerWeapon::KindOf(kind).name);
        nb::GameObject& passer = Passer();
        Weapon(kind).WeaponAttack(&passer);
        EXPECT_EQ(passer.GetComponent<Passerby>()->deaths, 1);
    }
    EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 0);
    EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 0);
}

TEST_F(PlayerWeaponHits, targets_that_cannot_take_a_hit_get_one_log_line_and_nothing_changes) {
    struct Case {
        const char* name;
        const char* tag;
        const char* logged;
    };
    // The targets are the same bare object under different tags, so the tag alone decides which
    // message is logged.
    const Case cases[] = {
        {"a crate", "Untagged", "takes no weapon hits"},
        {"an enemy without a damage routine", "Enemy", "cannot take hits"},
        {"a civilian without one", "Civillion", "cannot take hits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nb::GameObject* target = engine->activeScene().CreateObject("Target");
        target->SetTag(c.tag);
        // One arrow strikes the same target twice and may log only once. The last two cases share
        // a message and each still expects its own line, so the limit must not hold across
        // different weapons and targets.
        PlayerWeapon& arrow = Weapon(PW::Arrow);
        nb::LogCapture log;
        arrow.WeaponAttack(target);
        arrow.WeaponAttack(target);
        EXPECT_EQ(log.Count(c.logged), 1);
        // An arrow is used because a counted hit would show here; a refused one must leave the
        // counter at 0.
        EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 0);
    }
    // A null target must be tolerated without an exception.
    EXPECT_NO_THROW(Weapon(PW::Sword).WeaponAttack(nullptr));
}

}  // namespace
}  // namespace combat
