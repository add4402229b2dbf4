// Each story level with townsfolk, started as `nightblade --level N` would start it and loaded
// once: every townsperson stands where the template puts him on the navigation mesh, every
// way point of his route lies on it and can be walked to from there, and during the intro
// (the world runs while the captions are typed) each of them really walks. The same load
// checks that no prop shuts off a piece of ground: every spot of the navmesh at ground level
// inside the walls can be walked to from the start.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "civilians/civillion_ai.h"
#include "core/game_constants.h"
#include "core/game_constants_reset.h"
#include "game_setup.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/temp_dir.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

/// The townsfolk the level's template places ("Civillions" entries that stroll a route), by
/// name, at their authored spots.
std::map<std::string, nb::Vec3> AuthoredTownsfolk(const std::filesystem::path& file) {
    std::ifstream in(file);
    const auto doc = nlohmann::json::parse(in);
    std::map<std::string, nb::Vec3> out;
    for (const auto& group : doc["objects"][0]["children"]) {
        if (group["name"] != "Civillions") continue;
        for (const auto& c : group["children"]) {
            const std::string prefab = c.value("prefab", "");
            if (prefab != "prefabs/Civilian_Man" && prefab != "prefabs/Civilian_Woman") continue;
            const auto& p = c["position"];
            out[c["name"].get<std::string>()] = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
        }
    }
    return out;
}

class Townsfolk : public ::testing::TestWithParam<int> {
  protected:
    nb::test::TempDir dir;
    std::filesystem::path prefs = dir / "prefs.db";
    std::unique_ptr<nb::Engine> engine;

    void TearDown() override {
        engine.reset();
        nb::test::ResetGameConstants();
    }
};

TEST_P(Townsfolk, stroll_reachable_routes_on_a_navmesh_with_no_ground_cut_off) {
    const int level = GetParam();
    GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    nb::AppOptions o;
    o.headless = true;
    o.level = level;
    engine = nb::CreateEngine(o, GameHooksForNightblade(), prefs);
    ASSERT_EQ(DirectStartScene(o, *nb::AppContext::Of(*engine)), "GamePlay");
    ASSERT_TRUE(engine->LoadSceneNow("GamePlay"));
    const auto authored =
        AuthoredTownsfolk(engine->assets().Resolve("levels/Level_" + std::to_string(level) + ".json"));
    ASSERT_GE(authored.size(), 3u) << "level " << level << " has its townsfolk";
    auto& nav = nb::NavMeshSystem::Of(engine->activeScene());
    ASSERT_TRUE(nav.HasNavMesh());

    // A 1.5 m grid over the walled square; spots on roofs, crates and upper floors are not
    // ground and may well be out of reach, nor are those inside a solid block (a house is one:
    // the navmesh has a floor in it that no door leads to).
    const nb::Vec3 start = engine->FindWithTag("Player")->transform().position();
    auto& physics = nb::PhysicsWorld::Of(engine->activeScene());
    std::vector<std::string> cutOff;
    for (float x = -38; x <= 38; x += 1.5f)
        for (float z = -50; z <= 52; z += 1.5f) {
            nb::Vec3 on;
            if (!nav.SamplePosition({x, 0, z}, 0.3f, on) || on.y > 0.3f) continue;
            if (!physics.OverlapSphere(on + nb::Vec3(0, 1, 0), 0.1f, nb::LayerMask::Only(0)).empty())
                continue;
            std::vector<nb::Vec3> corners;
            if (!nav.CalculatePath(start, on, corners) || nb::Distance(corners.back(), on) > 0.5f)
                cutOff.push_back(fmt::format("({}, {})", x, z));
        }
    EXPECT_TRUE(cutOff.empty()) << "ground out of reach of the start: "
                                << fmt::format("{}", fmt::join(cutOff, " "));

    struct Walker {
        CivillionAI* ai;
        nb::Vec3 last;
        float walked = 0;
    };
    std::vector<Walker> walkers;
    for (nb::GameObject* c : engine->FindGameObjectsWithTag("Civillion")) {
        auto* ai = c->GetComponent<CivillionAI>();
        auto spot = authored.find(c->name());
        if (!ai || spot == authored.end()) continue;
        SCOPED_TRACE(c->name());
        nb::Vec3 on;
        ASSERT_TRUE(nav.SamplePosition(spot->second, 0.6f, on)) << "off the navmesh";
        EXPECT_LT(std::hypot(on.x - spot->second.x, on.z - spot->second.z), 0.3f) << "beside the navmesh";
        ASSERT_TRUE(ai->patrolWayPoints) << "no route";
        nb::Transform& route = ai->patrolWayPoints->transform();
        EXPECT_GE(route.childCount(), 3);
        for (int i = 0; i < route.childCount(); ++i) {
            const nb::Vec3 w = route.GetChild(i)->position();
            nb::Vec3 wOn;
            ASSERT_TRUE(nav.SamplePosition(w, 0.6f, wOn)) << "way point " << i << " off the navmesh";
            EXPECT_LT(std::hypot(wOn.x - w.x, wOn.z - w.z), 0.3f) << "way point " << i;
            std::vector<nb::Vec3> corners;
            ASSERT_TRUE(nav.CalculatePath(on, wOn, corners));
            EXPECT_LT(nb::Distance(corners.back(), wOn), 0.5f) << "way point " << i << " out of reach";
        }
        walkers.push_back({ai, c->transform().position()});
    }
    ASSERT_EQ(walkers.size(), authored.size()) << "every townsperson is spawned with his stroll";

    // The intro runs about 17 s after its 2 s wait: the town goes about its day meanwhile.
    for (int frame = 0; frame < 19 * 60; ++frame) {
        engine->Frame(kDt);
        for (Walker& w : walkers) {
            const nb::Vec3 p = w.ai->transform().position();
            w.walked += std::hypot(p.x - w.last.x, p.z - w.last.z);
            w.last = p;
        }
    }
    for (const Walker& w : walkers) {
        SCOPED_TRACE(w.ai->gameObject().name());
        EXPECT_FALSE(w.ai->isDied);
        EXPECT_GT(w.walked, 2.0f) << "stood still through the intro";
        nb::Vec3 on;
        EXPECT_TRUE(nav.SamplePosition(w.last, 0.5f, on)) << "walked off the navmesh";
    }
}

INSTANTIATE_TEST_SUITE_P(StoryLevels, Townsfolk, ::testing::Values(1, 2, 3));

}  // namespace
