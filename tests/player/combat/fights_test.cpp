// Fights in the yard's combat range, the hero driven only by a scripted control track: sword
// combos by their button timing, the bow shot down the range, a star throw, the weapon cycle
// with its timed swaps, and what each leaves visible.
#include <set>
#include <string>

#include "audio/sound_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/button.h"
#include "yard.h"

namespace combat {
namespace {

using W = HeroCtrl::WeaponState;
using B = HeroCtrl::BaseState;

// Plays timed button tracks against the hero and checks what his states, weapons and targets do.
// Draw first brings him to a known armed state; a further Drive then plays the track under test,
// its span times counted from the start of that call, while a callback samples values that may be
// gone by the end. What one step leaves behind, such as the weapon, the ammunition or the time
// scale, is where the next one starts, so the order of calls within a test matters.
class Fights : public Yard {
  protected:
    /// Draws the sword (one select) or the bow (select, select again, and the re-selection
    /// delay), then lets the draw finish.
    void Draw(W weapon) {
        // One select from unarmed gives the sword, and a second at 0.6 s moves on to the bow. The
        // bow run lasts 2.0 s, which leaves 1.4 s after that press for the holster, the delay and
        // the draw.
        std::vector<ScriptedControls::Span> track = {Tap(0, "SelectWeapon")};
        if (weapon == W::Bow) track.push_back(Tap(0.6f, "SelectWeapon"));
        Drive(track, weapon == W::Bow ? 2.0f : 0.6f);
        // A failed ASSERT here leaves only Draw, not the calling test, which goes on with the
        // wrong weapon; read the first failure in the log.
        ASSERT_EQ(hero->weaponState, weapon);
        ASSERT_EQ(hero->baseState, B::Combat);
        ASSERT_TRUE(hero->canDrawHolster);
    }
    /// Full names of the layer-0 states the hero passes through while `track` plays.
    std::set<std::string> StatesDuring(std::vector<ScriptedControls::Span> track, float seconds) {
        std::set<std::string> seen;
        // A set drops order and repeats, so callers can ask whether a state was reached, but not
        // when or how often.
        Drive(std::move(track), seconds, [&] { seen.insert(hero->st.fullName()); });
        return seen;
    }
    /// Enabled, active renderers among the hero's objects named `name`.
    int Visible(const std::string& name) const {
        int n = 0;
        // The search takes in inactive objects, which the condition below drops again. Two shown
        // copies count as 2 and fail a check for 1, but a misspelt name gives 0 and would pass a
        // check for 0.
        for (nb::Transform* t : hero->GetComponentsInChildren<nb::Transform>(true)) {
            nb::GameObject& go = t->gameObject();
            auto* r = go.GetComponent<nb::MeshRenderer>();
            if (go.name() == name && go.activeInHierarchy() && r && r->IsEnabled()) ++n;
        }
        return n;
    }
};

TEST_F(Fights, each_combo_strike_is_reached_by_holding_its_button_and_not_by_a_late_press) {
    struct Case {
        const char* name;
        std::vector<ScriptedControls::Span> track;
        std::vector<std::string> reached, notReached;
    };
    // The cases share a window of 2.6 s: a 2 s hold ends inside it, and after the second tap at
    // 1.2 s there is still 1.4 s in which slash2 could show up.
    const Case cases[] = {
        {"punch held: the left chain to its end",
         {Hold(0, 2.0f, "Punch")},
         {"SwordCombo_L.slash1", "SwordCombo_L.slash2", "SwordCombo_L.slash2.5"},
         {}},
        {"punch tapped: one strike", {Tap(0, "Punch")}, {"SwordCombo_L.slash1"}, {"SwordCombo_L.slash2"}},
        {"a second tap after the first strike ended starts over",
         {Tap(0, "Punch"), Tap(1.2f, "Punch")},
         {"SwordCombo_L.slash1"},
         {"SwordCombo_L.slash2"}},
        {"kick held: the right chain to its end",
         {Hold(0, 2.0f, "Kick")},
         {"SwordCombo_R.slash3", "SwordCombo_R.slash4", "SwordCombo_R.slash5"},
         {}},
        {"kick tapped: one strike", {Tap(0, "Kick")}, {"SwordCombo_R.slash3"}, {"SwordCombo_R.slash4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level for each case, so that a combo still running from the one before cannot
        // add states to this set.
        Restart();
        Draw(W::Sword);
        const auto seen = StatesDuring(c.track, 2.6f);
        for (const auto& s : c.reached) EXPECT_TRUE(seen.count(s)) << s;
        for (const auto& s : c.notReached) EXPECT_FALSE(seen.count(s)) << s;
        EXPECT_FALSE(Param("Attack1"));
        EXPECT_FALSE(Param("Attack2"));
        EXPECT_EQ(hero->baseState, B::Combat);
    }
}

TEST_F(Fights, a_sword_swing_asks_for_its_swish_and_trails_a_ribbon_only_while_it_swings) {
    Draw(W::Sword);
    nb::TrailRenderer* trail = hero->weapons.sword_Hand->GetComponentInChildren<nb::TrailRenderer>(true);
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->emitting);
    bool emitted = false;
    int swish = -1;
    Drive({Tap(0, "Punch")}, 0.4f, [&] {
        // Sampled during the swing, because the trail is off again later. The flag alone is not
        // enough: at least one point must have been laid.
        emitted |= trail->emitting && !trail->points().empty();
        // Keeps the first sight of sound 2, since a later request may replace the current ID
        // before the run ends.
        if (swish < 0 && SoundManager::Instance().mSoundCurrentID == 2) swish = 2;
    });
    EXPECT_TRUE(emitted);
    EXPECT_EQ(swish, 2);
    Run(1.5f);
    EXPECT_FALSE(trail->emitting);
}

TEST_F(Fights, a_bow_shot_spends_one_arrow_and_strikes_the_dummy_twelve_metres_away_once) {
    Draw(W::Bow);
    TargetDummy& dummy = Dummy("CombatRange/ArcheryDummy");
    // -1 marks an event not seen yet; each is stamped once, on the first sample that shows it.
    float shotAt = -1, rideEnd = -1, hitAt = -1;
    bool slowDuringRide = true;
    const float start = time;
    Drive({Tap(0, "Punch")}, 9.0f, [&] {
        const float t = time - start;
        if (shotAt < 0 && hero->maxArrowContains == 4) shotAt = t;
        // This also runs on the sample that stamps shotAt, so slow motion must already be on by
        // then. If the scale were still 1, rideEnd would equal shotAt and the 2.5 s check below
        // would fail. With a shot at 1.0 s, the ride has to last beyond 3.5 s.
        if (shotAt >= 0 && rideEnd < 0) {
            if (TimeScale() == 1.0f) {
                rideEnd = t;
            } else {
                slowDuringRide &= TimeScale() == 0.1f;
            }
        }
        if (hitAt < 0 && dummy.hits > 0) hitAt = t;
    });
    EXPECT_NEAR(shotAt, 1.0f, 0.05f) << "the arrow leaves 1.0 s after the press";
    EXPECT_TRUE(slowDuringRide);
    EXPECT_GT(rideEnd - shotAt, 2.5f);
    // A miss leaves hitAt at -1, which fails here too.
    EXPECT_GT(hitAt, shotAt);
    EXPECT_EQ(dummy.hits, 1);
    EXPECT_TRUE(dummy.lastIsArrow);
    EXPECT_EQ(dummy.lastPower, 1000);
    EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 1);
    EXPECT_EQ(hero->maxArrowContains, 4);
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(engine->activeScene().Find("Arrow(Clone)"), nullptr) << "the dummy removed the arrow";
}

TEST_F(Fights, an_empty_quiver_cancels_the_shot) {
    Draw(W::Bow);
    // Emptied only after the draw. The 1.5 s run goes past the 1.0 s mark at which a loaded bow
    // lets its arrow go.
    hero->maxArrowContains = 0;
    Drive({Tap(0, "Punch")}, 1.5f);
    EXPECT_EQ(hero->maxArrowContains, 0);
    EXPECT_FALSE(hero->isArrowReleased);
    EXPECT_FALSE(Param("Attack1"));
    EXPECT_EQ(Dummy("CombatRange/ArcheryDummy").hits, 0);
}

TEST_F(Fights, a_star_throw_spends_one_star_and_strikes_the_dummy) {
    TargetDummy& dummy = Dummy("CombatRange/ArcheryDummy");
    // No Draw comes first: he throws unarmed. The star is already spent 0.1 s after the press,
    // well before it strikes.
    Drive({Tap(0, "Throw")}, 0.1f);
    EXPECT_EQ(hero->maxSurrikenContains, 4);
    Run(2.0f);
    EXPECT_EQ(dummy.hits, 1);
    EXPECT_EQ(dummy.lastPower, 50);
    EXPECT_FALSE(dummy.lastIsArrow);
    EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 1);
    EXPECT_EQ(hero->maxSurrikenContains, 4);
}

TEST_F(Fights, holster_and_draw_leave_exactly_one_visible_copy_of_each_weapon) {
    struct Case {
        int skin;
        const char* blade;
    };
    for (const Case& c : {Case{0, "Sword"}, Case{1, "SwordSkin1"}}) {
        SCOPED_TRACE(c.blade);
        // The skin must be chosen before Restart; the name check below then shows that sword_Hand
        // is the chosen blade.
        sword = c.skin;
        Restart();
        nb::BoxCollider* edge = hero->weapons.sword_Hand->GetComponent<nb::BoxCollider>();
        EXPECT_EQ(hero->weapons.sword_Hand->name(), c.blade);
        EXPECT_FALSE(edge->IsEnabled()) << "the chosen skin's hit shape is off until drawn";
        Draw(W::Sword);
        EXPECT_EQ(Visible(c.blade), 1);
        EXPECT_EQ(Visible("SheathedSword"), 0);
        EXPECT_TRUE(edge->IsEnabled());
        // Holster the sword; 0.65 s later the bow comes out.
        Drive({Tap(0, "SelectWeapon")}, 0.4f);
        // At 0.4 s he is between weapons: the sword is away and the bow is not due until 0.65 s.
        // The further 1.0 s below carries him past the draw.
        EXPECT_EQ(hero->baseState, B::Base);
        EXPECT_EQ(Visible(c.blade), 0);
        EXPECT_FALSE(edge->IsEnabled());
        Run(1.0f);
        EXPECT_EQ(hero->weaponState, W::Bow);
        EXPECT_EQ(Visible("Bow"), 1);
        EXPECT_EQ(Visible("BowOnBack"), 0);
        EXPECT_EQ(Visible(c.blade) + Visible("SheathedSword"), 0);
        // Holster the bow: unarmed, nothing on show, the HUD's buttons back.
        Drive({Tap(0, "SelectWeapon")}, 1.6f);
        EXPECT_EQ(hero->weaponState, W::None);
        EXPECT_EQ(hero->baseState, B::Base);
        EXPECT_EQ(Visible("Bow") + Visible("BowOnBack") + Visible(c.blade), 0);
        EXPECT_TRUE(hud->selectWeaponBtn->gameObject().activeSelf());
        EXPECT_TRUE(hud->punchBtn->gameObject().activeSelf());
    }
}

// A holster slower than the re-selection delay (the rifle's 0.9 s) used to find the swap still
// running, draw nothing and leave the HUD's buttons hidden for good.
TEST_F(Fights, a_slow_holster_still_draws_the_next_weapon_and_gives_the_buttons_back) {
    nb::Scene& s = engine->activeScene();
    nb::GameObject* rifleHand = s.CreateObject("Rifle", &hero->transform());
    nb::GameObject* rifleBack = s.CreateObject("RifleOnBack", &hero->transform());
    for (nb::GameObject* go : {rifleHand, rifleBack}) go->AddComponent<nb::MeshRenderer>()->SetEnabled(false);
    // With a rifle in both slots the cycle runs bow, rifle, unarmed; in the test above, the bow is
    // followed directly by unarmed.
    hero->weapons.rifle_Hand = rifleHand;
    hero->weapons.rifle_Holster = rifleBack;
    Draw(W::Bow);
    Drive({Tap(0, "SelectWeapon")}, 2.0f);
    ASSERT_EQ(hero->weaponState, W::Rifle);
    ASSERT_EQ(hero->baseState, B::Combat);
    Drive({Tap(0, "SelectWeapon")}, 2.0f);
    EXPECT_EQ(hero->weaponState, W::None);
    EXPECT_EQ(hero->baseState, B::Base);
    EXPECT_FALSE(rifleBack->GetComponent<nb::MeshRenderer>()->IsEnabled()) << "unarmed shows no weapon";
    EXPECT_FALSE(rifleHand->GetComponent<nb::MeshRenderer>()->IsEnabled());
    EXPECT_TRUE(hud->selectWeaponBtn->gameObject().activeSelf());
}

}  // namespace
}  // namespace combat
