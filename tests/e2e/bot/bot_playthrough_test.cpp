// The bot plays each story level headless from its start point, only through the control
// struct: it must end the level won (once the rings that judge the goal exist) or at least
// stand in the goal ring with the level not lost, having fought or shot its way there. On the
// way four pictures are taken from the hero's camera (the start, a fight, a view across the
// level, the ring), written to NB_SCREENSHOT_DIR when it is set (docs/levels comes from this).
#include <cmath>
#include <optional>

#include "bot_fixture.h"
#include "level/door.h"
#include "level/hud.h"
#include "level/level_loader.h"
#include "platform/core/engine.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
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

class BotPlaythrough : public BotLevel, public ::testing::WithParamInterface<int> {};

TEST_P(BotPlaythrough, the_bot_plays_the_level_to_its_end) {
    NB_SKIP_LONG_UNDER_SANITIZERS();
    const int level = GetParam();
    Start(level, LevelBot::Mode::Complete, 300);
    nb::GameObject* ring = FirstRing(*engine);
    ASSERT_NE(ring, nullptr) << "level " << level << " has its goal ring";
    const bool judged = JudgesGoal(*ring);
    ring = nullptr;  // a ring that hands over is removed: look rings up afresh
    HeroCtrl* hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
    nb::test::PinSoftwareGlDriver();
    nb::Renderer* renderer = nb::CreateHeadlessGraphics(*engine, 640, 360, {.drawOnlyCaptures = true});
    const std::string prefix = "level" + std::to_string(level) + "_";
    int shots = 0;
    // Each picture is drawn once, at the first frame that shows its moment.
    const auto shoot = [&](int bit, const char* name) {
        if (!renderer || (shots & bit)) return;
        shots |= bit;
        if (!nb::test::CaptureFrame(*renderer, prefix + name, [&] { engine->Frame(1.0f / 60.0f); }))
            ADD_FAILURE() << "no picture " << name;
    };
    HUD* hud = engine->FindWithTag("HUD")->GetComponent<HUD>();
    std::string objective;
    bool inRing = false;
    const nb::Vec3 start = hero->transform().position();
    Play([&] {
        if (objective.empty() &&
            GameConstants::currentGameState == GameConstants::GameState::LevelObjective &&
            hud->objectiveTxt.Get())
            objective = hud->objectiveTxt->text;
        const nb::Vec3 at = hero->transform().position();
        // The ring in play: the first one, or the next of its chain once it has handed over.
        nb::Vec3 d{1e6f};
        for (nb::Transform* g : SpawnedLevel(*engine)->transform().children()) {
            if (g->gameObject().name() != "Rings") continue;
            for (nb::Transform* r : g->children())
                if (r->gameObject().activeInHierarchy() && glm::length(at - r->position()) < glm::length(d))
                    d = at - r->position();
        }
        const float toRing = std::hypot(d.x, d.z);
        inRing |= toRing < 1.2f && std::abs(d.y) < 1.5f;
        if (run->seconds() > 1.5f) shoot(1, "start");
        nb::GameObject* foe = run->bot() ? run->bot()->foe() : nullptr;
        if (foe) {
            const nb::Vec3 to = foe->transform().position() - at;
            const float ahead = glm::dot(glm::normalize(nb::Vec3(to.x, 0, to.z) + nb::Vec3(0, 0, 1e-4f)),
                                         hero->transform().forward());
            if ((glm::length(to) < 14.0f || hero->isArrowReleased) && ahead > 0.9f) shoot(2, "fight");
        }
        // A climb is the view where the level has one; elsewhere the first look far inside.
        if (hero->baseState == HeroCtrl::BaseState::Climb && at.y > start.y + 2.5f) shoot(4, "view");
        const bool climbs = level == 2;
        if (!climbs && std::hypot(at.x - start.x, at.z - start.z) > 32.0f) shoot(4, "view");
        if (toRing < 3.5f && std::abs(d.y) < 1.5f) shoot(8, "ring");
        return !judged && inRing;
    });
    ASSERT_NE(run->bot(), nullptr);
    EXPECT_EQ(objective, GameConstants::objectiveTexts[static_cast<std::size_t>(level)])
        << "the level opens with its objective";
    EXPECT_GE(run->objectives(), 1) << "the bot read and closed it";
    EXPECT_NE(run->result(), BotRun::Result::Failed) << run->Verdict();
    EXPECT_NE(run->result(), BotRun::Result::TimedOut) << run->Verdict();
    EXPECT_GT(run->bot()->strikes() + run->bot()->shots(), 0) << "it fought on the way";
    if (judged) {
        EXPECT_EQ(run->result(), BotRun::Result::Completed) << run->Verdict();
        EXPECT_GT(GameConstants::unlockedLevel, level);
    } else {
        EXPECT_TRUE(inRing) << run->Verdict();
    }
    // Every cell the level can open was opened on the way (the prisoners set free).
    nb::GameObject* levelRoot = SpawnedLevel(*engine);
    ASSERT_NE(levelRoot, nullptr);
    int cells = 0, opened = 0;
    for (Door* door : levelRoot->GetComponentsInChildren<Door>(true)) {
        if (!door->isKeyExist) continue;
        ++cells;
        opened += door->isGateOpen ? 1 : 0;
    }
    EXPECT_EQ(opened, cells) << "cells opened";
    if (level == 4) {
        EXPECT_EQ(cells, 3);
    }
    std::printf("%s\n", run->Verdict().c_str());
}

INSTANTIATE_TEST_SUITE_P(Levels, BotPlaythrough, ::testing::Values(0, 1, 2, 3, 4));

}  // namespace

namespace {

// Early entry: a bot that runs straight for the ring without shooting anyone. Levels 1 and 2
// then show the objective again (the captains can still be shot); the level is not won.
class BotEarlyEntry : public BotLevel, public ::testing::WithParamInterface<int> {};

TEST_P(BotEarlyEntry, running_into_the_ring_first_does_not_win_the_level) {
    NB_SKIP_LONG_UNDER_SANITIZERS();
    const int level = GetParam();
    Start(level, LevelBot::Mode::RushRing, 120);
    nb::GameObject* ring = FirstRing(*engine);
    ASSERT_NE(ring, nullptr);
    if (!JudgesGoal(*ring)) GTEST_SKIP() << "the rings carry no Ring component yet: nothing judges the entry";
    // The level opens with its objective; the one that matters comes after the bot closed it.
    bool objectiveAgain = false;
    Play([&] {
        objectiveAgain |= GameConstants::currentGameState == GameConstants::GameState::LevelObjective &&
                          run->objectives() >= 1;
        return objectiveAgain;
    });
    EXPECT_NE(run->result(), BotRun::Result::Completed) << run->Verdict();
    EXPECT_TRUE(objectiveAgain || run->result() == BotRun::Result::Failed) << run->Verdict();
    EXPECT_EQ(GameConstants::unlockedLevel, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, BotEarlyEntry, ::testing::Values(1, 2));

}  // namespace
