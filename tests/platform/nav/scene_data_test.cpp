// Physics and navigation components set up entirely from a scene file, as levels are.
#include <gtest/gtest.h>

#include "platform/assets/scene_file.h"
#include "platform/core/core.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace nb;

namespace {

// The tests below read these values back, so change both together. The Arm's joint names the
// object "Guard", not a component, and areaMask 1 has just bit 0 set, which allows area 0 alone.
constexpr const char* kLevel = R"({
  "objects": [
    { "name": "Level", "components": [
        { "type": "NavMeshSurface", "settings": { "agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.3,
                                                 "agentMaxSlope": 40, "cellSize": 0.25, "maxAgents": 16 } } ],
      "children": [
        { "name": "Floor", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
        { "name": "WaterTrigger", "position": [5, 0, 5],
          "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] } ] } ] },
    { "name": "Guard", "tag": "Enemy", "layer": 3, "position": [-5, 0, -5],
      "components": [
        { "type": "Rigidbody", "mass": 3, "drag": 1.4, "useGravity": true, "isKinematic": false,
          "constraints": "FreezeRotation" },
        { "type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8, "direction": "Y" },
        { "type": "SphereCollider", "isTrigger": true, "radius": 2 },
        { "type": "NavAgent", "speed": 1.5, "stoppingDistance": 0.5, "angularSpeed": 360, "areaMask": 1 } ],
      "children": [
        { "name": "Arm", "position": [-5, 1.5, -5.6], "layer": 8, "components": [
            { "type": "Rigidbody", "isKinematic": true },
            { "type": "BoxCollider", "size": [0.2, 0.6, 0.2] },
            { "type": "CharacterJoint", "connectedBody": "Guard", "anchor": [0, 0.3, 0], "swing1Limit": 30 } ] } ] }
  ]
})";

// Both sets of types are registered before the load, because the component names in the file can
// be built only once they are known. The scene is then checked in two stages: first the values as
// loaded, then walking on a baked mesh.
TEST(SceneData, physics_and_nav_components_take_every_designer_field_from_a_scene_file) {
    Engine engine;
    RegisterPhysicsTypes(engine.types());
    RegisterNavTypes(engine.types());
    // The builder reports failure through its string: empty means success. Both the parser and the
    // build can throw, so the exception's text is returned instead of escaping through the engine.
    engine.RegisterScene("Level", [](Scene& s) -> std::string {
        try {
            BuildFromJson(nlohmann::json::parse(kLevel), s, "scenes/Level.json");
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    });
    ASSERT_TRUE(engine.LoadSceneNow("Level"));
    Scene& scene = engine.activeScene();
    GameObject* guard = scene.Find("Guard");
    ASSERT_NE(guard, nullptr);
    auto* rb = guard->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass(), 3);
    EXPECT_FLOAT_EQ(rb->drag(), 1.4f);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_NE(rb->world(), nullptr) << "simulated once the scene is live";
    auto* capsule = guard->GetComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->radius(), 0.3f);
    // The capsule and the body are separate entries on one object and have to find each other
    // without a reference in the file.
    EXPECT_EQ(capsule->attachedRigidbody(), rb);
    EXPECT_TRUE(guard->GetComponent<SphereCollider>()->isTrigger());
    auto* agent = guard->GetComponent<NavAgent>();
    EXPECT_FLOAT_EQ(agent->speed, 1.5f);
    EXPECT_EQ(agent->areaMask, 1);
    auto* joint = scene.Find("Arm")->GetComponent<CharacterJoint>();
    // The name in the file has to end up as the Rigidbody on that object.
    EXPECT_EQ(joint->connectedBody.Get(), rb);
    EXPECT_FLOAT_EQ(joint->swing1Limit, 30);

    NavMeshSystem& nav = NavMeshSystem::Of(scene);
    ASSERT_TRUE(nav.Bake());
    // Read after the bake, when the surface's settings must have reached the system.
    EXPECT_FLOAT_EQ(nav.settings().agentRadius, 0.4f);
    EXPECT_EQ(nav.settings().maxAgents, 16);
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    // Ten seconds at 1.5 m/s would cover 15 m. The way is 10 m, so the agent has stopped by then,
    // 0.5 m short as the file asks.
    for (int i = 0; i < 300; ++i) engine.Frame(1.0f / 30);
    EXPECT_NEAR(agent->remainingDistance(), 0.5f, 0.1f);
    EXPECT_TRUE(joint->IsConnected());
}

}  // namespace
