// The crowd takes the level's whole cast: it starts as large as the cast already there and
// grows when more agents come, keeping every agent's place and destination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace nb;

namespace {

class CrowdCapacity : public ::testing::Test {
  protected:
    Engine engine;
    Scene& scene = engine.activeScene();
    NavMeshSystem& nav = NavMeshSystem::Of(scene);
    NavMeshSurface* surface = nullptr;

    void SetUp() override {
        GameObject* level = scene.CreateObject("Level");
        surface = level->AddComponent<NavMeshSurface>();
        surface->settings.maxAgents = 2;
        GameObject* floor = scene.CreateObject("Floor", &level->transform());
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    }
    /// Agents 0 and 1 start side by side; the rest stand in a row well off their way.
    NavAgent* Agent(int i) {
        GameObject* go = scene.CreateObject("Agent" + std::to_string(i));
        const float x = static_cast<float>(i);
        go->transform().SetPosition(i < 2 ? Vec3{2 * x - 5, 0, -5} : Vec3{1.5f * x - 18, 0, 17});
        return go->AddComponent<NavAgent>();
    }
};

TEST_F(CrowdCapacity, baking_makes_room_for_every_agent_already_there) {
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 5; ++i) agents.push_back(Agent(i));
    LogCapture log;
    ASSERT_TRUE(nav.Bake());
    EXPECT_GE(nav.crowdCapacity(), 5);
    for (NavAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh()) << a->gameObject().name();
    EXPECT_FALSE(log.Contains("left out"));
}

TEST_F(CrowdCapacity, agents_past_the_capacity_grow_the_crowd_and_nobody_loses_their_way) {
    ASSERT_TRUE(nav.Bake());
    ASSERT_EQ(nav.crowdCapacity(), 2);
    std::vector<NavAgent*> agents;
    LogCapture log;
    for (int i = 0; i < 2; ++i) agents.push_back(Agent(i));
    const Vec3 goals[2] = {{12, 0, 10}, {12, 0, 13}};
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(agents[static_cast<std::size_t>(i)]->SetDestination(goals[i]));
    for (int f = 0; f < 10; ++f) engine.Frame(1.0f / 30);
    const Vec3 before = agents[0]->transform().position();
    for (int i = 2; i < 13; ++i) agents.push_back(Agent(i));
    engine.Frame(1.0f / 30);
    EXPECT_GE(nav.crowdCapacity(), 13);
    for (NavAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh()) << a->gameObject().name();
    EXPECT_FALSE(log.Contains("left out"));
    // The first two kept walking where they were going, from where they were.
    EXPECT_LT(glm::distance(agents[0]->transform().position(), before), 0.5f);
    EXPECT_TRUE(agents[0]->hasPath());
    for (int f = 0; f < 300; ++f) engine.Frame(1.0f / 30);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(glm::distance(agents[static_cast<std::size_t>(i)]->transform().position(), goals[i]), 0.5f);
}

}  // namespace
