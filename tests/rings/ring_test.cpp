// Goal rings: the goal check of every level and of the dungeon challenges, the early-entry
// judge weighing what the living guards can still take, ring chains, and the hero's body
// after a ring (stopped only when the ring ends the level or opens a dialog). Real Bullet
// triggers and Detour; the hero moves only by the touch stick.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "guard_arena.h"
#include "level/ring.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"

namespace {

using nb::Vec3;
using json = nlohmann::json;
using GS = GameConstants::GameState;

// Builds a ring as scene JSON. The entries of `fields` are copied onto the Ring component itself,
// which is how a test sets `nextRing`. An inactive ring has to be looked up with a search that
// includes inactive objects.
json RingObject(const std::string& name, Vec3 at, const json& fields = json::object(), bool active = true) {
    json ring = {{"type", "Ring"}};
    for (const auto& [k, v] : fields.items()) ring[k] = v;
    // The capsule has height 3 and centre 1.5, so it stands on the ground, and its radius of 1.2
    // decides how far from the centre the hero sets it off. The order of the children matters: the
    // finale test reads the celebration as child 2, which starts hidden.
    return {{"name", name},
            {"layer", 2},
            {"active", active},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "CapsuleCollider"},
               {"isTrigger", true},
               {"radius", 1.2},
               {"height", 3},
               {"center", {0, 1.5, 0}}},
              ring}},
            {"children",
             {{{"name", "RingVisual"}}, {{"name", "Beam"}}, {{"name", "Celebration"}, {"active", false}}}}};
}

// The order is arrow hits, star hits, kills, so {1, 0, 2} means one arrow hit and two dead guards.
struct Counters {
    int arrows = 0, stars = 0, kills = 0;
};

// Overwrites the global level, mode and tallies that a ring reads when it judges. Nothing is added
// up, so the result does not depend on what ran before.
void SetLevel(int level, bool dungeon, Counters c) {
    GameConstants::currentLevel = level;
    GameConstants::isDungeonModeActivated = dungeon;
    GameConstants::currentDungeonLevel = 0;
    GameConstants::EnemyDiedByArrowCounter = c.arrows;
    GameConstants::EnemyDiedBySurrikenCounter = c.stars;
    GameConstants::EnemyDiedCounter = c.kills;
}

// The values in GameConstants are static and outlast the arena, so they are put back after each
// test; otherwise a level or tally would leak into the next one.
class RingTest : public ::testing::Test {
  protected:
    void TearDown() override {
        SetLevel(0, false, {});
        GameConstants::boostFactore = 0;
    }
};

// Each row calls the goal check directly with the hero standing far away, so neither walking nor
// trigger timing plays a part. An early entry is judged by adding the hits already made to those
// the living guards can still take, and comparing the sum with what the level needs.
TEST_F(RingTest, goal_check_of_every_level_completes_shows_the_objective_or_fails_an_early_entry) {
    struct Case {
        const char* what;
        int level;
        bool dungeon;
        /// Guard prefabs, far from the hero; the first `dead` of them are killed first.
        std::vector<const char*> guards;
        int dead;
        // Written over the globals after the kills, so a row may state tallies that its killed
        // guards did not produce, such as dead guards with a hit missing.
        Counters counters;
        GS expected;
        // A ring that completes or fails the level is gone afterwards; one that shows the
        // objective, or judges nothing, stays for another entry.
        bool ringStays;
    };
    const std::vector<const char*> three{"Guard", "Guard", "Guard"};
    const std::vector<const char*> towers(5, "TowerCaptain");
    // The treasury needs two arrow hits: one made plus one guard left is 2, so the objective is
    // shown, while none made plus one guard is 1 and the level fails. The towers need ten star
    // hits at two per captain: 8 + 2 = 10 is still possible, 7 + 2 = 9 is not. On the rooftop
    // three fresh guards cannot supply four hits, but four can.
    const Case cases[] = {
        {"castle gate: entering completes", 0, false, {}, 0, {}, GS::LevelCompleted, false},
        {"dungeon challenge: the castle ring wins too", 0, true, three, 0, {}, GS::LevelCompleted, false},
        {"treasury: two arrow hits", 1, false, three, 2, {2, 0, 2}, GS::LevelCompleted, false},
        {"treasury: one living guard can still give the last hit",
         1,
         false,
         three,
         2,
         {1, 0, 2},
         GS::LevelObjective,
         true},
        {"treasury: all dead with one hit missing", 1, false, three, 3, {1, 0, 3}, GS::LevelFailed, false},
        {"treasury: two hits needed, one guard left", 1, false, three, 2, {0, 0, 2}, GS::LevelFailed, false},
        {"treasury: shields refuse arrows",
         1,
         false,
         {"ShieldGuard", "ShieldGuard", "ShieldGuard"},
         0,
         {},
         GS::LevelFailed,
         false},
        {"stairs: four arrow hits", 2, false, three, 0, {4, 0, 0}, GS::LevelCompleted, false},
        {"stairs: three hits, one guard left", 2, false, three, 2, {3, 0, 2}, GS::LevelObjective, true},
        {"stairs: two hits, one guard left", 2, false, three, 2, {2, 0, 2}, GS::LevelFailed, false},
        {"secret chamber: six kills", 3, false, {}, 0, {0, 0, 6}, GS::LevelCompleted, false},
        {"secret chamber: five kills", 3, false, {}, 0, {0, 0, 5}, GS::LevelObjective, true},
        {"prison: the last ring of the chain", 4, false, {}, 0, {}, GS::LevelCompleted, false},
        {"Royal area: nine kills", 5, false, {}, 0, {0, 0, 9}, GS::LevelCompleted, false},
        {"Royal area: eight kills", 5, false, {}, 0, {0, 0, 8}, GS::LevelObjective, true},
        {"towers: ten star hits", 6, false, towers, 0, {0, 10, 0}, GS::LevelCompleted, false},
        // Five captains take two star hits each: ten hits are still possible, not five.
        {"towers: five captains alive, no hits yet", 6, false, towers, 0, {}, GS::LevelObjective, true},
        {"towers: four captains dead, eight hits, one captain left",
         6,
         false,
         towers,
         4,
         {0, 8, 4},
         GS::LevelObjective,
         true},
        {"towers: four captains dead, seven hits", 6, false, towers, 4, {0, 7, 4}, GS::LevelFailed, false},
        {"rooftop: four arrow hits", 7, false, three, 0, {4, 0, 0}, GS::LevelCompleted, false},
        {"rooftop: early with too few guards", 7, false, three, 0, {0, 0, 0}, GS::LevelFailed, false},
        {"rooftop: early, guards enough",
         7,
         false,
         {"Guard", "Guard", "Guard", "Guard"},
         0,
         {},
         GS::LevelObjective,
         true},
        {"royal chest: the last ring of the chain", 8, false, {}, 0, {}, GS::LevelCompleted, false},
        {"final challenge: a ring judges nothing", 9, false, three, 0, {}, GS::GamePlay, true},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the rows share the same checks.
        SCOPED_TRACE(c.what);
        json extra = json::array({RingObject("Ring_Goal", {0, 0, 0})});
        // Guards stand 3 apart from x -15 at z 15, so even a fifth one, at x -3, is well away from
        // the ring at the origin and from the hero at z -15.
        for (std::size_t i = 0; i < c.guards.size(); ++i)
            extra.push_back(GuardArena::GuardObject(c.guards[i], "G" + std::to_string(i),
                                                    {-15.0f + 3.0f * static_cast<float>(i), 0, 15}));
        GuardArena arena(extra, {10, 0, -15});
        // The damage is far beyond what a guard should survive, so one call each is enough to kill
        // the first `dead` guards.
        for (int i = 0; i < c.dead; ++i) arena.Guard("G" + std::to_string(i)).GotHit(100000, false, true);
        // This must follow both the building of the arena and the kills, so that anything they
        // wrote to the same globals is replaced by the row's values.
        SetLevel(c.level, c.dungeon, c.counters);
        GameConstants::currentGameState = GS::GamePlay;
        arena.engine()
            .Find("Ring_Goal")
            ->GetComponent<Ring>()
            ->checkNextState(*arena.hero(), SoundManager::Instance());
        EXPECT_EQ(GameConstants::currentGameState, c.expected);
        // A few frames pass before the lookup, so a removal that takes effect only after the call
        // is seen as well.
        arena.Play(0.1f);
        EXPECT_EQ(arena.engine().Find("Ring_Goal") != nullptr, c.ringStays);
    }
}

TEST_F(RingTest, a_ring_judges_only_while_the_level_is_in_play_and_again_after_the_objective) {
    GuardArena arena(
        json::array({RingObject("Ring_Goal", {0, 0, 0}), GuardArena::GuardObject("Guard", "G0", {0, 0, 15}),
                     GuardArena::GuardObject("Guard", "G1", {3, 0, 15})}),
        {10, 0, -15});
    Ring& ring = *arena.engine().Find("Ring_Goal")->GetComponent<Ring>();
    SetLevel(1, false, {});
    GameConstants::currentGameState = GS::LevelPaused;
    ring.checkNextState(*arena.hero(), SoundManager::Instance());
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelPaused);
    // -1 marks a ring that has not counted its guards yet.
    EXPECT_EQ(ring.totalEnemies, -1) << "nothing counted while paused";

    GameConstants::currentGameState = GS::GamePlay;
    ring.checkNextState(*arena.hero(), SoundManager::Instance());
    // Two hits are needed and two guards live, so the goal can still be reached.
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelObjective);
    EXPECT_EQ(ring.totalEnemies, 2) << "the guards are counted at the first early entry";

    // One guard dies without an arrow: two hits are still needed and one guard is left.
    arena.Guard("G0").GotHit(100000, true, false);
    // The objective changed the state, and a ring ignores entries outside play, so without this
    // line the next check would do nothing. Now 0 hits plus 1 guard is less than 2, and the level
    // fails.
    GameConstants::currentGameState = GS::GamePlay;
    ring.checkNextState(*arena.hero(), SoundManager::Instance());
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelFailed);
}

TEST_F(RingTest, the_hero_walks_through_a_chain_and_stops_only_in_the_last_ring) {
    // The level is set before the arena, so that objects see it while they are built, and again
    // after it, so that the ring judges with these values whatever the building did to the
    // globals.
    SetLevel(4, false, {});
    GuardArena arena(json::array({RingObject("Ring_Prison", {0, 0, -8}, {{"nextRing", "Ring_Escape"}}),
                                  RingObject("Ring_Escape", {0, 0, 4}, json::object(), false)}),
                     {0, 0, -14});
    SetLevel(4, false, {});
    nb::Rigidbody& body = *arena.hero()->GetComponent<nb::Rigidbody>();
    // Remembered rather than assumed, so the hand-over check tests for no change instead of a
    // fixed value.
    const bool kinematicBefore = body.isKinematic();
    // The second ring starts inactive, so it is looked up among inactive objects; the pointer is
    // kept to watch it come alive.
    nb::GameObject* escape = arena.engine().activeScene().FindIncludingInactive("Ring_Escape");
    ASSERT_NE(escape, nullptr);
    ASSERT_FALSE(escape->activeSelf());

    bool handedOver = false;
    // The stick pushes him along +z from -14 towards the ring at -8. The run stops in the step
    // where that ring is gone, so the checks below see the moment of the hand-over.
    arena.Play(4.0f, {0, 1}, [&] {
        handedOver = arena.engine().Find("Ring_Prison") == nullptr;
        return !handedOver;
    });
    ASSERT_TRUE(handedOver) << "the hero reached the first ring";
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    EXPECT_TRUE(escape->activeSelf()) << "the next ring is live";
    EXPECT_EQ(body.isKinematic(), kinematicBefore) << "a hand-over leaves the body as it was";

    // He walks on (gravity and collisions still act on him) into the last ring.
    const float zAtHandOver = arena.hero()->transform().position().z;
    arena.Play(6.0f, {0, 1}, [&] { return GameConstants::currentGameState == GS::GamePlay; });
    // The ring centres are 12 apart, so progress of more than 5 proves that he kept walking after
    // the first ring and was not completed on the spot.
    EXPECT_GT(arena.hero()->transform().position().z, zAtHandOver + 5.0f);
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelCompleted);
    EXPECT_TRUE(body.isKinematic()) << "the ring that ends the level holds him";
    // A kinematic body no longer falls, so a hero held in mid-air would stay there; his height
    // shows that he was stopped on his feet.
    EXPECT_NEAR(arena.hero()->transform().position().y, 0.0f, 0.2f) << "on the ground, not floating";
}

TEST_F(RingTest, in_the_final_challenge_the_hero_walks_through_a_ring_without_stopping) {
    SetLevel(9, false, {});
    GuardArena arena(json::array({RingObject("Ring_Stray", {0, 0, -8})}), {0, 0, -14});
    SetLevel(9, false, {});
    nb::Rigidbody& body = *arena.hero()->GetComponent<nb::Rigidbody>();
    // There is no stop condition here: he walks the full time, and the trigger, which ends near z
    // -6.8, lies well behind him once he passes -2.
    arena.Play(5.0f, {0, 1});
    EXPECT_GT(arena.hero()->transform().position().z, -2.0f) << "he walked on past the ring";
    EXPECT_FALSE(body.isKinematic());
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    EXPECT_NE(arena.engine().Find("Ring_Stray"), nullptr);
}

TEST_F(RingTest, an_objective_ring_stops_the_hero_until_the_dialog_is_closed) {
    // Two kills are short of the six that level 3 asks for, so entering this ring shows the
    // objective instead of completing the level.
    SetLevel(3, false, {0, 0, 2});
    GuardArena arena(json::array({RingObject("Ring_Documents", {0, 0, -8})}), {0, 0, -14});
    SetLevel(3, false, {0, 0, 2});
    nb::Rigidbody& body = *arena.hero()->GetComponent<nb::Rigidbody>();
    // Ends as soon as the state leaves play, which happens when he walks into the trigger.
    arena.Play(4.0f, {0, 1}, [&] { return GameConstants::currentGameState == GS::GamePlay; });
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelObjective);
    EXPECT_TRUE(body.isKinematic());
    EXPECT_NE(arena.engine().Find("Ring_Documents"), nullptr) << "judged again on the next entry";
}

// Both rows must end the level rather than strand the player: a ring naming itself has no
// successor to hand over to, and neither has one with `nextRing` unset. Only the first is logged
// as a mistake, since an unset name is how a chain normally ends.
TEST_F(RingTest, a_chain_that_names_itself_or_a_lost_ring_ends_with_the_level_completed) {
    struct Case {
        const char* what;
        json fields;
        const char* logged;
    };
    const Case cases[] = {
        {"itself", {{"nextRing", "Ring_Loop"}}, "nextRing is the ring itself"},
        {"unset", json::object(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each row, so the count of 1 cannot include a message from the row
        // before.
        nb::LogCapture log;
        SetLevel(8, false, {});
        GuardArena arena(json::array({RingObject("Ring_Loop", {0, 0, 0}, c.fields)}), {10, 0, -15});
        SetLevel(8, false, {});
        arena.engine()
            .Find("Ring_Loop")
            ->GetComponent<Ring>()
            ->checkNextState(*arena.hero(), SoundManager::Instance());
        EXPECT_EQ(GameConstants::currentGameState, GS::LevelCompleted);
        if (c.logged) {
            EXPECT_EQ(log.Count(c.logged), 1);
        }
        arena.Play(0.1f);
        EXPECT_EQ(arena.engine().Find("Ring_Loop"), nullptr);
    }
}

TEST_F(RingTest, the_finale_shows_the_celebration_and_completes_fifteen_seconds_later) {
    GuardArena arena(json::array({RingObject("Ring_Goal", {0, 0, 0})}), {10, 0, -15});
    SetLevel(9, false, {});
    nb::GameObject& ring = *arena.engine().Find("Ring_Goal");
    // Started directly, because entering a ring on level 9 judges nothing.
    ring.GetComponent<Ring>()->setLevelCompleteState();
    // The running time after each step is 1.9, 2.1, 14.9 and 15.2 seconds. The checks thus bracket
    // the celebration at about 2 seconds and the completion at about 15, with a little room for
    // the size of a frame.
    arena.Play(1.9f);
    EXPECT_FALSE(ring.transform().GetChild(2)->gameObject().activeSelf());
    arena.Play(0.2f);
    EXPECT_TRUE(ring.transform().GetChild(2)->gameObject().activeSelf());
    arena.Play(12.8f);
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    arena.Play(0.3f);
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelCompleted);
}

}  // namespace
