// The bot plays each story level headless from its start point, only through the control
// struct: it must end the level won (once the rings that judge the goal exist) or at least
// stand in the goal ring with the level not lost, having fought or shot its way there. On the
// way four pictures are taken from the hero's camera (the start, a fight, a view across the
// level, the ring), written to NB_SCREENSHOT_DIR when it is set (docs/levels comes from this).
// The same run reads what the level told the player: the intro's captions, the objective and
// the camera cut scene's captions, each typed whole, once and in order, and the camera on the
// guard a caption speaks of while it is up.
#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "bot_fixture.h"
#include "enemies/enemy_ai.h"
#include "level/cut_scene_controller.h"
#include "level/cut_scene_text.h"
#include "level/door.h"
#include "level/hud.h"
#include "level/level_loader.h"
#include "level_texts.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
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

nb::GameObject* Tagged(nb::Transform& t, std::string_view tag) {
    if (t.gameObject().CompareTag(tag)) return &t.gameObject();
    for (nb::Transform* c : t.children())
        if (nb::GameObject* g = Tagged(*c, tag)) return g;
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
    const LevelTexts& texts = StoryLevelTexts()[static_cast<std::size_t>(level)];
    CutSceneController* intro = engine->Find("CutSceneController")->GetComponent<CutSceneController>();
    nb::GameObject* camera = Tagged(SpawnedLevel(*engine)->transform(), "CutSceneCamera");
    ASSERT_NE(camera, nullptr);
    CutSceneText* flyThrough = nullptr;  // added to the camera when the level starts
    TypedRuns introRuns, cameraRuns;
    bool flown = false;
    std::vector<std::string> looked;
    std::size_t lookedRuns = 0;
    const auto shown = [](const nb::Ref<nb::Text>& t) {
        return t.Get() && t->gameObject().activeInHierarchy() ? t->text : std::string();
    };
    // A caption about a guard is up while the camera has him in the middle of its view, with
    // nothing solid in between.
    const auto looksAt = [&](const std::string& name) {
        nb::GameObject* guard = engine->Find(name);
        if (!guard) return name + ": no such guard";
        const nb::Vec3 eye = camera->transform().position();
        const nb::Vec3 chest = guard->transform().position() + nb::Vec3(0, 1.2f, 0);
        const float off = glm::degrees(std::acos(
            std::clamp(glm::dot(glm::normalize(chest - eye), camera->transform().forward()), -1.0f, 1.0f)));
        if (off > 25.0f) return fmt::format("{}: {:.0f} degrees off the camera's view", name, off);
        if (nb::PhysicsWorld::Of(engine->activeScene()).Linecast(eye, chest, nb::LayerMask::Only(0)))
            return name + ": hidden from the camera";
        return std::string("ok");
    };
    Play([&] {
        if (objective.empty() &&
            GameConstants::currentGameState == GameConstants::GameState::LevelObjective &&
            hud->objectiveTxt.Get())
            objective = hud->objectiveTxt->text;
        if (!flown) {
            introRuns.Sample(shown(intro->cutSceneTxt));
            const std::string up = shown(hud->cutSceneTxt);
            cameraRuns.Sample(up);
            for (const CameraCaption& c : texts.camera)
                if (!c.guard.empty() && up == c.text && lookedRuns < cameraRuns.runs().size()) {
                    looked.push_back(looksAt(c.guard));
                    lookedRuns = cameraRuns.runs().size();
                }
            if (!flyThrough) flyThrough = camera->GetComponent<CutSceneText>();
            flown = flyThrough && flyThrough->isAnimationStarted && !camera->activeInHierarchy();
        }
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
    EXPECT_EQ(objective, texts.objective) << "the level opens with its objective";
    EXPECT_TRUE(flown) << "the camera cut scene ran to its end";
    EXPECT_EQ(introRuns.texts(), texts.intro) << "the intro's captions, each once and whole, in order";
    std::vector<std::string> cameraTexts;
    for (const CameraCaption& c : texts.camera) cameraTexts.push_back(c.text);
    EXPECT_EQ(cameraRuns.texts(), cameraTexts) << "the camera's captions, each once and whole, in order";
    for (const auto* runs : {&introRuns, &cameraRuns})
        for (const TypedRuns::Run& r : runs->runs())
            EXPECT_GE(r.steps + 2, static_cast<int>(r.text.size())) << "typed letter by letter: " << r.text;
    const auto named = std::count_if(texts.camera.begin(), texts.camera.end(),
                                     [](const CameraCaption& c) { return !c.guard.empty(); });
    EXPECT_EQ(static_cast<long>(looked.size()), named) << "every caption about a guard was seen";
    for (const std::string& l : looked) EXPECT_EQ(l, "ok") << "the camera shows the guard its caption names";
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
