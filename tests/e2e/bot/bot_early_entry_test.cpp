// Early entry into the ring of a story level, played headless from its start point only
// through the control struct. (The playthrough of each level to its win, with what it showed on
// the way and its pictures, is the story flow's: tests/e2e/story.)
#include "bot_fixture.h"
#include "enemies/enemy_ai.h"
#include "level/hud.h"
#include "level/level_loader.h"
#include "level_texts.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "player/hero_ctrl.h"

namespace {

nb::GameObject* SpawnedLevel(nb::Engine& engine) {
    nb::GameObject* loader = engine.Find("LevelLoader");
    LevelLoader* l = loader ? loader->GetComponent<LevelLoader>() : nullptr;
    return l ? l->spawnedLevel.Get() : nullptr;
}

/// The first ring of the spawned level, or null.
nb::GameObject* FirstRing(nb::Engine& engine) {
    nb::GameObject* level = SpawnedLevel(engine);
    if (!level) return nullptr;
    for (nb::Transform* g : level->transform().children())
        if (g->gameObject().name() == "Rings" && g->childCount() > 0) return &g->GetChild(0)->gameObject();
    return nullptr;
}

bool JudgesGoal(const nb::GameObject& ring) {
    for (const auto& c : ring.components())
        if (c->type().name == "Ring") return true;
    return false;
}

// Early entry: a bot that runs straight for the ring without shooting anyone, round the
// captains' sight. Levels 1 and 2 then judge the entry by the ring's rule: with no arrow kill
// yet and enough guards alive for the hits still needed, the objective is shown again and the
// ring stays for the next entry; the level is neither won nor lost and no captain saw him.
class BotEarlyEntry : public BotLevel, public ::testing::WithParamInterface<int> {};

TEST_P(BotEarlyEntry, entering_the_ring_first_shows_the_objective_again_and_the_ring_stays) {
    NB_SKIP_LONG_UNDER_SANITIZERS();
    const int level = GetParam();
    Start(level, LevelBot::Mode::RushRing, 150);
    nb::GameObject* ringObject = FirstRing(*engine);
    ASSERT_NE(ringObject, nullptr);
    ASSERT_TRUE(JudgesGoal(*ringObject));
    const nb::Ref<nb::GameObject> ring = ringObject;
    HeroCtrl* hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
    HUD* hud = engine->FindWithTag("HUD")->GetComponent<HUD>();
    using S = GameConstants::GameState;
    // The first objective (the level's opening) is closed by the bot; the one that counts is
    // the next, which only the ring shows.
    bool played = false, judged = false;
    std::string spotted;
    Play([&] {
        for (nb::GameObject* o : engine->FindGameObjectsWithTag("Enemy"))
            if (EnemyAI* g = o->GetComponent<EnemyAI>(); g && g->isLevelFailWhenCaught &&
                                                         (g->isStartTracking || g->isAlwaysTracking) &&
                                                         spotted.empty())
                spotted = o->name();
        played |= run->objectives() >= 1 && GameConstants::currentGameState == S::GamePlay;
        judged = played && GameConstants::currentGameState == S::LevelObjective;
        return judged || run->result() != BotRun::Result::Running;
    });
    ASSERT_TRUE(judged) << run->Verdict();
    EXPECT_EQ(spotted, "") << "a captain saw the hero";
    EXPECT_FALSE(GameConstants::isTrackedByEnemy);
    EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 0);
    EXPECT_EQ(hud->objectiveTxt->text, StoryLevelTexts()[static_cast<std::size_t>(level)].objective);
    ASSERT_TRUE(ring.Get()) << "the ring stays";
    EXPECT_LT(glm::length(hero->transform().position() - ring->transform().position()), 2.5f)
        << "shown by the ring the hero stands in";
    // Closed again, the level plays on with the ring still there.
    const int closed = run->objectives();
    Play([&] { return run->objectives() > closed && GameConstants::currentGameState == S::GamePlay; });
    for (int i = 0; i < 60; ++i) engine->Frame(1.0f / 60.0f);
    EXPECT_TRUE(ring.Get() && ring->activeInHierarchy() && !ring->IsPendingDestroy());
    EXPECT_NE(GameConstants::currentGameState, S::LevelFailed);
    EXPECT_NE(GameConstants::currentGameState, S::LevelCompleted);
    EXPECT_EQ(GameConstants::unlockedLevel, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, BotEarlyEntry, ::testing::Values(1, 2));

}  // namespace
