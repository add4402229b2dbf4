#pragma once
// A scene owns its objects and its systems. Kinds:
//   live        the active scene and the persistent one: hooks run, systems step
//   staging     being built by a loader; nothing runs until the engine makes it live, so a
//               broken file never leaves a half-built scene behind
//   assets      loaded prefabs; never live, only copied by Instantiate
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene_system.h"

namespace nb {

class Engine;

class Scene {
  public:
    enum class Kind { Live, Staging, Assets };

    Scene(Engine& engine, std::string name, Kind kind);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return engine_; }
    bool IsLive() const { return kind_ == Kind::Live; }
    Kind kind() const { return kind_; }

    /// A new, active object (a root, or the child of `parent`, which must be in this scene).
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);

    /// Root objects in order.
    const std::vector<GameObject*>& roots() const { return roots_; }
    std::size_t ObjectCount() const { return objects_.size(); }
    /// Every object, depth first in hierarchy order.
    std::vector<GameObject*> AllObjects() const;

    /// An active object by name (any depth) or by "Root/Child" path.
    GameObject* Find(std::string_view nameOrPath) const;
    /// Like Find, inactive objects included.
    GameObject* FindIncludingInactive(std::string_view nameOrPath) const;
    /// First active object with the tag.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

    /// The scene's system of type T, created on first use.
    template <typename T>
    T& System();
    /// The scene's system of type T, or nullptr if none was created.
    template <typename T>
    T* FindSystem() const;
    /// The systems in the order the engine calls them (declared phase, not creation order).
    const std::vector<std::unique_ptr<SceneSystem>>& systems() const { return systems_; }
    /// The first system that runs after one with order `after` (nullptr: the first of all), or
    /// nullptr at the end. Walking with it survives systems created or destroyed on the way.
    SceneSystem* NextSystem(const FrameOrderKey* after, FrameOrderKey& key) const;

  private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    friend class Lifecycle;
    void AddRoot(GameObject* go, int index = -1);
    void RemoveRoot(GameObject* go);
    /// Takes ownership of an object (and not its children, which come separately).
    void Adopt(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> Release(GameObject* go);
    GameObject* FindImpl(std::string_view nameOrPath, bool includeInactive) const;
    /// Keeps the tag index in step (objects tagged other than "Untagged").
    void Tag(GameObject* go);
    void Untag(GameObject* go);
    /// Active, living objects with the tag, in hierarchy order.
    std::vector<GameObject*> Tagged(std::string_view tag, bool firstOnly) const;
    void AddSystem(std::unique_ptr<SceneSystem> sys, std::type_index type);

    Engine& engine_;
    std::string name_;
    Kind kind_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    // Tag lookups go through this instead of walking the scene: a character looking for the
    // camera at start must not cost as much as the whole level.
    std::unordered_map<std::string, std::vector<GameObject*>> tagged_;

    // Parallel lists, sorted by key; `systemBorn_` numbers creation, for newest-first teardown.
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::vector<std::type_index> systemTypes_;
    std::vector<FrameOrderKey> systemKeys_;
    std::vector<std::uint64_t> systemBorn_;
    std::uint64_t systemsBorn_ = 0;
};

template <typename T>
T& Scene::System() {
    if (T* existing = FindSystem<T>()) return *existing;
    auto sys = std::make_unique<T>(*this);
    T& ref = *sys;
    AddSystem(std::move(sys), std::type_index(typeid(T)));
    return ref;
}

template <typename T>
T* Scene::FindSystem() const {
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systemTypes_[i] == std::type_index(typeid(T))) return static_cast<T*>(systems_[i].get());
    }
    return nullptr;
}

}  // namespace nb
