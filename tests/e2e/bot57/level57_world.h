#pragma once
// Reading a spawned level template: its groups, its guards by kind and the navmesh's ways.
#include <string>
#include <vector>

#include "enemies/enemy_ai.h"
#include "level/level_loader.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_system.h"

namespace level57 {

inline nb::GameObject* SpawnedLevel(nb::Engine& engine) {
    nb::GameObject* loader = engine.Find("LevelLoader");
    LevelLoader* l = loader ? loader->GetComponent<LevelLoader>() : nullptr;
    return l ? l->spawnedLevel.Get() : nullptr;
}

/// The children of one of the template's groups ("Guards", "Rings", "Pickups", ...).
inline std::vector<nb::GameObject*> Group(nb::Engine& engine, const std::string& group) {
    std::vector<nb::GameObject*> out;
    nb::GameObject* level = SpawnedLevel(engine);
    if (!level) return out;
    for (nb::Transform* g : level->transform().children())
        if (g->gameObject().name() == group)
            for (nb::Transform* c : g->children()) out.push_back(&c->gameObject());
    return out;
}

inline nb::GameObject* Named(nb::Engine& engine, const std::string& group, const std::string& name) {
    for (nb::GameObject* o : Group(engine, group))
        if (o->name() == name) return o;
    return nullptr;
}

/// Length of the navmesh's way between two points, or -1 when it does not reach `to`.
inline float WayLength(nb::Engine& engine, const nb::Vec3& from, const nb::Vec3& to) {
    std::vector<nb::Vec3> corners;
    if (!nb::NavMeshSystem::Of(engine.activeScene()).CalculatePath(from, to, corners) || corners.empty())
        return -1;
    if (nb::Distance(corners.back(), to) > 1.5f) return -1;
    float len = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) len += nb::Distance(corners[i - 1], corners[i]);
    return len;
}

}  // namespace level57
