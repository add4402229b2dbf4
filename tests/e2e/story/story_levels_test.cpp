// Levels 6 and 8 read as they load, without playing them: the cast and where it stands, the
// ways up to the tower tops, the ring chain, and in level 6 a run for the ring before any star
// is thrown (the ring shows the objective again: the captains can still take the hits).
#include <cmath>
#include <map>

#include "bot/tower_plan.h"
#include "civilians/civillion_ai.h"
#include "e2e/bot/bot_fixture.h"
#include "enemies/enemy_ai.h"
#include "level/level_loader.h"
#include "level/ring.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/physics_world.h"
#include "player/player_weapon.h"

namespace {

// Checks two story levels mostly as data: after Start, the helpers walk the object tree of the
// spawned level and ask the scene's navmesh for walking distances, and the tests compare these
// with what each level needs. A test must call Start before any helper, since they look up the
// loader, its level and the player without null checks. Only the last test calls Play and lets the
// bot act; the other two read the level where Start left it.
class StoryLevels : public BotLevel {
  protected:
    // Looks only at the direct children of the spawned level and returns the first with this name,
    // or null.
    nb::GameObject* Group(const char* name) {
        nb::GameObject* loader = engine->Find("LevelLoader");
        nb::GameObject* level = loader->GetComponent<LevelLoader>()->spawnedLevel.Get();
        for (nb::Transform* g : level->transform().children())
            if (g->gameObject().name() == name) return &g->gameObject();
        return nullptr;
    }
    // A missing group gives an empty list, so a loop over it checks nothing by itself; the counts
    // and flags tested after the loops catch that.
    std::vector<nb::GameObject*> Children(const char* group) {
        std::vector<nb::GameObject*> out;
        if (nb::GameObject* g = Group(group))
            for (nb::Transform* c : g->transform().children()) out.push_back(&c->gameObject());
        return out;
    }
    nb::GameObject* Child(const char* group, const std::string& name) {
        for (nb::GameObject* o : Children(group))
            if (o->name() == name) return o;
        return nullptr;
    }
    /// Metres of the navmesh's way from the start to `to`; -1 when no way reaches it.
    float Walk(const nb::Vec3& from, const nb::Vec3& to) {
        // A path can be found and still stop short of its target, so its last corner must lie
        // within 1.5 m of `to`, height included. A path ending at the foot of a tower therefore
        // doesn't count as reaching its top.
        std::vector<nb::Vec3> corners;
        auto& nav = nb::NavMeshSystem::Of(engine->activeScene());
        if (!nav.CalculatePath(from, to, corners) || corners.empty() ||
            nb::Distance(corners.back(), to) > 1.5f)
            return -1;
        float len = 0;
        // A path of a single corner has length 0, which fails the "greater than 0" checks just as
        // -1 does.
        for (std::size_t i = 1; i < corners.size(); ++i) len += nb::Distance(corners[i - 1], corners[i]);
        return len;
    }
    // This is where the player is at the moment of the call, so take it before he moves.
    nb::Vec3 StartPoint() { return engine->FindWithTag("Player")->transform().position(); }
    // Groups by the part of the name before the first underscore. Without one, find gives npos and
    // substr keeps the whole name.
    std::map<std::string, std::vector<EnemyAI*>> GuardsByKind() {
        std::map<std::string, std::vector<EnemyAI*>> out;
        for (nb::GameObject* g : Children("Guards")) {
            EnemyAI* ai = g->GetComponent<EnemyAI>();
            EXPECT_NE(ai, nullptr) << g->name();
            EXPECT_EQ(g->tag(), "Enemy") << g->name();
            // A guard without EnemyAI has already failed the check above and is left out, so the
            // lists hold no null.
            if (ai) out[g->name().substr(0, g->name().find('_'))].push_back(ai);
        }
        return out;
    }
};

TEST_F(StoryLevels, level_6_has_five_tower_captains_each_reached_only_by_a_climb_to_a_roof_level_with_him) {
    Start(6, LevelBot::Mode::Complete, 10);
    auto kinds = GuardsByKind();
    ASSERT_EQ(kinds["TowerCaptain"].size(), 5u);
    EXPECT_EQ(kinds["SwordGuard"].size(), 3u);
    ASSERT_EQ(kinds["ShieldGuard"].size(), 2u);
    // True goes with refusing stars here, and false is expected below of the captains the star
    // hits are counted on.
    for (EnemyAI* s : kinds["ShieldGuard"])
        EXPECT_TRUE(s->isArrowAndSurrikenAccepted) << "shields refuse stars";

    const int star = PlayerWeapon::KindOf(PlayerWeapon::Weapon::Surriken).power;
    std::vector<nb::Ref<nb::GameObject>> captains;
    const nb::Vec3 start = StartPoint();
    const auto walls = Children("Climbables");
    for (EnemyAI* c : kinds["TowerCaptain"]) {
        SCOPED_TRACE(c->gameObject().name());
        captains.emplace_back(&c->gameObject());
        EXPECT_FALSE(c->isArrowAndSurrikenAccepted);
        // Division rounded up: with a star power of 50, health from 51 to 100 gives 2 hits, and
        // 101 gives 3.
        EXPECT_EQ((c->currentHealth + star - 1) / star, 2) << "two star hits each";
        const nb::Vec3 at = c->transform().position();
        EXPECT_NEAR(at.y, 8.3f, 0.05f) << "on his tower's top";
        EXPECT_LT(Walk(start, at), 0) << "no stair leads up to him";
        nb::GameObject* wall = tower_plan::WallBeside(walls, at);
        ASSERT_NE(wall, nullptr) << "a climbing wall up to a roof beside him";
        const nb::Transform& w = wall->transform();
        // The wall's forward points in over the roof, so the foot is 0.7 m the other way. Its
        // height comes from the start because the wall's own position is up near the roof.
        nb::Vec3 foot = w.position() - w.forward() * 0.7f;
        foot.y = start.y;
        EXPECT_GT(Walk(start, foot), 0) << "the wall's foot is reached on foot";
        // Over the top edge lies a walkable roof at his height, with nothing solid between it
        // and him: a star flies level across.
        nb::Vec3 roof;
        ASSERT_TRUE(nb::NavMeshSystem::Of(engine->activeScene())
                        .SamplePosition(w.position() + w.forward() * 1.0f, 0.6f, roof));
        EXPECT_NEAR(roof.y, at.y, 0.3f);
        EXPECT_LT(std::hypot(roof.x - at.x, roof.z - at.z), 9.0f);
        // Together with the check above, this leaves a band to throw from: with a rangeDistance of
        // 4, between 5 and 9 m from the captain, measured flat.
        EXPECT_GT(std::hypot(roof.x - at.x, roof.z - at.z), c->rangeDistance + 1.0f) << "beyond his sight";
        EXPECT_FALSE(
            nb::PhysicsWorld::Of(engine->activeScene())
                .Linecast(roof + nb::Vec3(0, 1.4f, 0), at + nb::Vec3(0, 1.2f, 0), nb::LayerMask::Only(0)));
        // The flat 1 m limit ties a trigger to this wall; the looser 3D limit grows with the
        // wall's height scale and leaves room for a trigger far below its top.
        bool trigger = false;
        for (nb::GameObject* t : Children("Triggers"))
            trigger |= t->name() == "Climb" &&
                       nb::Distance(t->transform().position(), w.position()) < w.localScale().y + 8.0f &&
                       std::hypot(t->transform().position().x - w.position().x,
                                  t->transform().position().z - w.position().z) < 1.0f;
        EXPECT_TRUE(trigger) << "its \"Climb\" trigger";
    }
    // Five captains at two hits each make 10.
    EXPECT_EQ(Ring::HitsStillAvailable(captains, false), 10) << "the captains alone carry the ten star hits";

    std::vector<nb::Ref<nb::GameObject>> all;
    for (nb::GameObject* g : engine->FindGameObjectsWithTag("Enemy")) all.emplace_back(g);
    // The guards counted above already make 10: 5 captains, 3 sword guards and 2 shield guards.
    EXPECT_GE(all.size(), 10u);
    EXPECT_GE(Ring::HitsStillAvailable(all, false), 10);

    int stars = 0;
    for (nb::GameObject* p : Children("Pickups")) {
        EXPECT_NE(p->name().find("Surrikens"), std::string::npos) << p->name();
        EXPECT_GT(Walk(start, p->transform().position()), 0) << p->name();
        ++stars;
    }
    EXPECT_EQ(stars, 3);
    int priests = 0;
    for (nb::GameObject* o : Children("Civillions")) {
        const CivillionAI* c = o->GetComponent<CivillionAI>();
        if (!c || !c->isPriest) continue;
        ++priests;
        ASSERT_NE(c->patrolWayPoints.Get(), nullptr);
        EXPECT_GE(c->patrolWayPoints->transform().childCount(), 1u) << "his way points";
        EXPECT_GT(Walk(start, o->transform().position()), 0) << "in the court";
    }
    EXPECT_EQ(priests, 1);

    nb::GameObject* ring = Child("Rings", "Ring_Treasure");
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ring->GetComponent<Ring>(), nullptr);
    EXPECT_TRUE(ring->activeSelf());
    for (EnemyAI* c : kinds["TowerCaptain"])
        EXPECT_GT(ring->transform().position().z, c->transform().position().z + 8.0f)
            << "past the last tower";
}

TEST_F(StoryLevels, level_8_chains_three_rings_on_level_ground_to_the_chest_and_its_royal_captain) {
    Start(8, LevelBot::Mode::Complete, 10);
    int sword = 0;
    EnemyAI* captain = nullptr;
    for (nb::GameObject* g : Children("Guards")) {
        EnemyAI* ai = g->GetComponent<EnemyAI>();
        ASSERT_NE(ai, nullptr);
        // Other guards count by weapon and a range of exactly 4, not by name; one that differs
        // adds 0.
        if (g->name() == "RoyalCaptain")
            captain = ai;
        else
            sword += ai->hasWeapon && ai->rangeDistance == 4 ? 1 : 0;
    }
    EXPECT_EQ(sword, 6) << "six sword guards";
    ASSERT_NE(captain, nullptr);
    EXPECT_EQ(captain->currentHealth, 200);

    const nb::Vec3 start = StartPoint();
    const char* chain[] = {"Ring_Gate", "Ring_Courtyard", "Ring_TreasureChest"};
    // Starting from 0 makes an unreachable first ring fail, as Walk gives -1 for it.
    float before = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(chain[i]);
        nb::GameObject* r = Child("Rings", chain[i]);
        ASSERT_NE(r, nullptr);
        Ring* ring = r->GetComponent<Ring>();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(r->activeSelf(), i == 0) << "later rings of the chain start inactive";
        // The last ring must have no next one; the condition also keeps chain[3] from being read.
        EXPECT_EQ(ring->nextRing.Get(), i < 2 ? Child("Rings", chain[i + 1]) : nullptr);
        EXPECT_NEAR(r->transform().position().y, start.y, 0.1f) << "level ground";
        const float way = Walk(start, r->transform().position());
        EXPECT_GT(way, before) << "further along the way than the one before";
        before = way;
    }
    EXPECT_LT(nb::Distance(captain->transform().position(), Child("Rings", chain[2])->transform().position()),
              6.0f)
        << "the captain stands at the chest";
    for (nb::GameObject* g : Children("Guards")) {
        EXPECT_NEAR(g->transform().position().y, start.y, 0.1f) << g->name();
        EXPECT_GT(Walk(start, g->transform().position()), 0) << g->name();
    }
}

TEST_F(StoryLevels, level_6_entered_before_any_star_shows_the_objective_again) {
    NB_SKIP_LONG_UNDER_SANITIZERS();
    Start(6, LevelBot::Mode::RushRing, 150);
    bool objectiveAgain = false;
    Play([&] {
        // The state alone isn't enough: it counts only once run->objectives() is at least 1. The
        // |= keeps the finding, and returning it ends the play.
        objectiveAgain |= GameConstants::currentGameState == GameConstants::GameState::LevelObjective &&
                          run->objectives() >= 1;
        return objectiveAgain;
    });
    EXPECT_TRUE(objectiveAgain) << run->Verdict();
    EXPECT_NE(run->result(), BotRun::Result::Completed) << run->Verdict();
    EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 0);
    EXPECT_EQ(GameConstants::unlockedLevel, 0);
}

}  // namespace
