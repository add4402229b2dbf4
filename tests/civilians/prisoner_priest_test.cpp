// Cell doors and their prisoners, the priest's blessing, and the cheering crowd. The hero
// opens a gate by walking into it; a freed prisoner walks out to his exit and is gone there.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "civilian_fixture.h"
#include "core/game_constants.h"
#include "level/door.h"
#include "platform/core/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/box_collider.h"

namespace {

using civ::json;
using nb::Vec3;
using GS = GameConstants::GameState;

/// A cell gate hinged at `at`, 1.5 m wide along +x, with the hero's trigger sphere.
json Gate(Vec3 at, bool keyExists) {
    // The box centre lies half the width and half the height from the origin, so the object's
    // position is the hinge edge and turning the object swings the gate. The trigger sphere shares
    // that centre and reaches 1.5 m, well past the thin box, so the hero is noticed before he
    // touches the gate.
    return {{"name", "LockupGate"},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "BoxCollider"}, {"center", {0.75, 1.25, 0}}, {"size", {1.5, 2.5, 0.15}}},
              {{"type", "SphereCollider"}, {"isTrigger", true}, {"center", {0.75, 1.25, 0}}, {"radius", 1.5}},
              {{"type", "Door"}, {"isKeyExist", keyExists}}}}};
}

// The shield flag and the game state are statics that outlive an arena. The priest tests leave the
// shield up and the cheering test leaves the level completed, so both are put back after each
// test.
class Townsfolk : public ::testing::Test {
  protected:
    void TearDown() override {
        GameConstants::isShieldVisible = false;
        GameConstants::currentGameState = GS::GamePlay;
    }
};

TEST_F(Townsfolk, a_gate_opens_only_with_its_key_and_its_prisoner_then_walks_out_and_is_gone_on_arrival) {
    // The same walk is made without and with the key, so the key alone accounts for any
    // difference.
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "key" : "no key");
        const Vec3 exit{14, 0, 12};
        GuardArena arena(json::array({Gate({0, 0, -8}, key), GuardArena::Point("Exit", exit),
                                      civ::Civilian("Prisoner", "Prisoner", {6, 0, -6},
                                                    {{"mDoor", "LockupGate"}, {"mExitPoint", "Exit"}})}),
                         {0.3f, 0, -13});
        Door& door = *arena.engine().Find("LockupGate")->GetComponent<Door>();
        CivillionAI& prisoner = civ::Civ(arena, "Prisoner");
        EXPECT_EQ(prisoner.nav->stoppingDistance, 0.0f);
        civ::Heard heard;
        // The effects channel is noted on every frame of both runs, because a short creak could
        // start and end between two later checks.
        arena.Play(2.5f, {0, 1}, [&] {
            heard.Note();
            return true;
        });
        // The hero stands still for a further second so that the gate can finish turning before
        // its angle is read.
        arena.Play(1.0f, {0, 0}, [&] {
            heard.Note();
            return true;
        });
        EXPECT_EQ(door.isGateOpen, key);
        EXPECT_EQ(door.GetComponent<nb::BoxCollider>()->IsEnabled(), !key);
        EXPECT_EQ(heard.Has(&SoundManager::closedDoorSound), key) << "the gate creaks only when it opens";
        EXPECT_NEAR(door.transform().localEulerAngles().y, key ? 90.0f : 0.0f, 0.5f);
        if (!key) {
            EXPECT_LT(Flat(prisoner.transform().position(), {6, 0, -6}), 0.05f) << "stays in his cell";
            continue;
        }
        // He walks out: no jump to the exit, and he is removed once there.
        Vec3 last = prisoner.transform().position();
        // The distance starts huge so that a prisoner already gone on the first frame fails the
        // arrival check instead of passing it unseen.
        float biggestStep = 0, lastDistance = 1e9f;
        bool gone = false;
        arena.Play(20.0f, {0, 0}, [&] {
            // The prisoner is looked up by name every frame because he is removed during this run,
            // and the reference taken earlier must not be used after that.
            nb::GameObject* still = arena.engine().Find("Prisoner");
            if (!still) {
                gone = true;
                return false;
            }
            const Vec3 now = still->transform().position();
            biggestStep = std::max(biggestStep, Flat(now, last));
            last = now;
            lastDistance = Flat(now, exit);
            return true;
        });
        EXPECT_TRUE(gone);
        EXPECT_LT(biggestStep, 0.1f) << "walks, never warps";
        // This is the distance on the last frame he was still found, so it shows where he stood
        // just before his removal.
        EXPECT_LT(lastDistance, 0.8f) << "removed at the exit, not before";
    }
}

TEST_F(Townsfolk, a_prisoner_with_an_unreachable_exit_or_no_door_says_so_once_and_nothing_freezes) {
    // Capturing starts before the arena is built, because the missing door is reported during
    // set-up.
    nb::LogCapture log;
    GuardArena arena(json::array({Gate({0, 0, -8}, true), GuardArena::Point("Nowhere", {80, 0, 80}),
                                  civ::Civilian("Prisoner", "Lost", {6, 0, -6},
                                                {{"mDoor", "LockupGate"}, {"mExitPoint", "Nowhere"}}),
                                  civ::Civilian("Prisoner", "Forgotten", {-6, 0, -6})}),
                     {0.3f, 0, -13});
    EXPECT_EQ(log.Count("prisoner without a cell door"), 1);
    arena.Play(2.5f, {0, 1});
    arena.Play(3.0f);
    EXPECT_EQ(log.Count("Lost"), 1) << "one line for the lost prisoner";
    EXPECT_EQ(log.Count("the prisoner leaves"), 1);
    EXPECT_EQ(arena.engine().Find("Lost"), nullptr) << "he leaves rather than stands in the open cell";
    // No door is tied to this prisoner, so the opened gate does not release him and he stays in
    // the scene.
    EXPECT_NE(arena.engine().Find("Forgotten"), nullptr);
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
}

TEST_F(Townsfolk, the_priest_prays_grants_the_shield_once_and_vanishes) {
    GuardArena arena(
        json::array({civ::WayPoints("Chapel", {{0, 0, -6}}),
                     civ::Civilian("Priest", "Priest", {0, 0, -6}, {{"patrolWayPoints", "Chapel"}})}),
        {0, 0, -12});
    CivillionAI& priest = civ::Civ(arena, "Priest");
    bool praying = false;
    arena.Play(4.0f, {0, 1}, [&] {
        // For the priest the terrified flag marks the prayer; the run stops on its first frame,
        // and the times below count from there.
        praying = priest.isTerrified;
        return !praying;
    });
    ASSERT_TRUE(praying);
    arena.Play(0.3f);
    EXPECT_TRUE(civ::PlayingAny(priest, {"dua"}));
    bool effect = false;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // and accepts a name with a suffix such as "(Clone)".
    for (nb::GameObject* go : arena.engine().activeScene().AllObjects())
        effect |= go->name().rfind("PriestPrayerEffect", 0) == 0;
    EXPECT_TRUE(effect) << "the prayer's glow";
    EXPECT_FALSE(GameConstants::isShieldVisible);
    // The checks fall at 0.3 s, 2.1 s and 4.1 s into the prayer, on either side of the shield at 2
    // s and the priest's leaving 2 s later.
    arena.Play(1.8f);
    EXPECT_TRUE(GameConstants::isShieldVisible) << "the shield 2 s after the prayer starts";
    EXPECT_NE(arena.engine().Find("Priest"), nullptr);
    arena.Play(2.0f);
    EXPECT_EQ(arena.engine().Find("Priest"), nullptr) << "gone 2 s later";
    arena.Play(3.0f);
    EXPECT_TRUE(GameConstants::isShieldVisible);
}

TEST_F(Townsfolk, with_a_shield_already_up_the_priest_only_pauses_and_walks_on) {
    GuardArena arena(
        json::array({civ::WayPoints("Chapel", {{0, 0, -6}, {10, 0, 10}}),
                     civ::Civilian("Priest", "Priest", {0, 0, -6}, {{"patrolWayPoints", "Chapel"}})}),
        {0, 0, -12});
    // Set before any time is played, so the shield is already up when the hero comes near.
    GameConstants::isShieldVisible = true;
    CivillionAI& priest = civ::Civ(arena, "Priest");
    arena.Play(4.0f, {0, 1}, [&] { return !priest.isTerrified; });
    ASSERT_TRUE(priest.isTerrified);
    arena.Play(2.2f);
    EXPECT_FALSE(priest.isTerrified);
    // A stroll never draws the last way point, which is index 1 here, so reaching it shows that he
    // took the flight path.
    EXPECT_EQ(priest.wayPointIndex, 1);
    EXPECT_TRUE(civ::PlayingAny(priest, {"run"}));
    EXPECT_NE(arena.engine().Find("Priest"), nullptr);
}

TEST_F(Townsfolk, bystanders_face_the_hero_cheer_about_half_the_time_and_always_after_a_win) {
    json extra = json::array();
    for (int i = 0; i < 20; ++i) {
        // Twenty steps of 0.314 rad make about 6.28, one full turn, so the bystanders stand evenly
        // on a circle of radius 10 around the hero.
        const float a = static_cast<float>(i) * 0.314f;
        extra.push_back({{"prefab", "prefabs/Bystander"},
                         {"name", "B" + std::to_string(i)},
                         {"position", {10 * std::cos(a), 0, 10 * std::sin(a)}}});
    }
    GuardArena arena(extra, {0, 0, 0});
    int victory = 0, draws = 0;
    // Five rounds of twenty give 100 draws, and the bounds below accept 26 to 74 victories. For
    // independent even draws the spread is about 5, so chance alone hardly ever breaks them.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 20; ++i) {
            auto* b = arena.engine().Find("B" + std::to_string(i))->GetComponent<ChangeCivillionAnimations>();
            ++draws;
            if (b->isVictory) ++victory;
            if (round == 0) {
                const Vec3 to = arena.hero()->transform().position() - b->transform().position();
                // The height difference is dropped before normalising, so only the heading counts;
                // 0.95 allows about 18 degrees off. Bystander 0, at x = 10, has to look along -x.
                EXPECT_GT(glm::dot(glm::normalize(nb::Vec3(to.x, 0, to.z)), b->transform().forward()), 0.95f);
            }
        }
        arena.Play(3.0f);
    }
    EXPECT_GT(victory, draws / 4);
    EXPECT_LT(victory, 3 * draws / 4);
    GameConstants::currentGameState = GS::LevelCompleted;
    // This is a little longer than the gap between rounds, giving every bystander time to switch
    // to the cheer, which is no longer left to chance.
    arena.Play(3.5f);
    for (int i = 0; i < 20; ++i) {
        auto* clips = arena.engine().Find("B" + std::to_string(i))->GetComponent<nb::ClipPlayer>();
        EXPECT_TRUE(clips->IsPlaying("Victory"));
    }
}

}  // namespace
