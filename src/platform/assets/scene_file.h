#pragma once
// Scene and prefab files (JSON):
//
//   { "objects": [
//       { "name": "Hero", "tag": "Player", "layer": 0, "active": true,
//         "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//         "components": [ { "type": "Spinner", "enabled": true, "speed": 90, "target": "Hero/Eye" } ],
//         "children": [ { "name": "Eye" } ] },
//       { "prefab": "prefabs/guard", "name": "Guard 1", "position": [4, 0, 2],
//         "override": { "EnemyAI": { "speed": 2 }, "Weapon/Sword:BoxCollider": { "enabled": false } } } ] }
//
// A prefab file has the same shape with exactly one object. References inside a file are
// paths from its top level ("Hero/Eye"), {"ref": path}, {"prefab": "prefabs/x"} or null. Every
// class named must be registered; every field named must be described. Objects nest at most
// 64 deep. Any fault throws LoadFailure naming the file, object path, component and field,
// and nothing of the file is left behind.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/core.h"

namespace nb {

/// Builds the objects of a parsed file into `scene` (normally a staging scene). `file` names
/// the source in error texts. Returns the top-level objects created.
std::vector<GameObject*> BuildFromJson(const nlohmann::json& doc, Scene& scene, const std::string& file);

/// Reads and parses a file under the asset root; throws LoadFailure.
nlohmann::json ReadJsonAsset(Engine& engine, const std::string& relativePath);

/// Lets Engine::LoadScene find "scenes/<name>.json" under the asset root.
void InstallSceneFiles(Engine& engine);

}  // namespace nb
