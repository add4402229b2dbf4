/*
 * Loads prefab files on demand, building each in a staging scene and grafting its root into the
 * asset scene. Nested prefabs come back through Require while the outer file is still building, so
 * loading_ holds the chain of open files and loaded_ the finished roots.
 */
#include "platform/assets/prefab_library.h"

#include <algorithm>

#include "platform/assets/scene_file.h"

namespace nb {

PrefabLibrary& PrefabLibrary::Of(Engine& engine) {
    if (auto* lib = engine.services().Get<PrefabLibrary>()) return *lib;
    return engine.services().Emplace<PrefabLibrary>(engine);
}

GameObject* PrefabLibrary::Get(const std::string& path) {
    try {
        return Require(path);
    } catch (const LoadFailure& e) {
        LogLoadError(e.error());
        return nullptr;
    }
}

GameObject* PrefabLibrary::Require(const std::string& pathIn) {
    std::string path = pathIn;
    // Completed before the lookup so that "enemy" and "enemy.json" share one entry.
    if (!path.ends_with(".json")) path += ".json";
    if (auto it = loaded_.find(path); it != loaded_.end()) {
        if (GameObject* g = it->second.Get()) return g;
    }
    // Also hit when a file merely references its own prefab, since references resolve before its
    // root is in loaded_.
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end())
        throw LoadFailure({path, "", "", "prefab includes itself"});
    loading_.push_back(path);
    // Pops on a throw as well, so a failed load can be tried again.
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loading_};

    const nlohmann::json doc = ReadJsonAsset(engine_, path);
    Scene staging(engine_, "Prefab " + path, Scene::Kind::Staging);
    auto roots = BuildFromJson(doc, staging, path);
    if (roots.size() != 1)
        throw LoadFailure({path, "", "", "a prefab file holds exactly one top-level object"});
    engine_.Graft(*roots.front(), engine_.assetScene(), nullptr);
    loaded_[path] = roots.front();
    return roots.front();
}

}  // namespace nb
