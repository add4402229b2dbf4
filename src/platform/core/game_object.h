#pragma once
// A named object in a scene: tag, layer, active flag, a Transform and its components. Objects
// are created through a Scene (or Instantiate) and removed with Destroy, which is deferred to
// the end of the frame; the scene owns them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace nb {

class Scene;

class GameObject final : public Object {
  public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t);
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    /// Layers are 0..31; other values are clamped with a log line.
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Shows or hides the object; activation runs Awake/OnEnable, deactivation OnDisable and stops
    /// the routines of the subtree.
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const;

    /// Adds a component; on an active object in a live scene its Awake and OnEnable run at once.
    template <typename T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);

    /// First component of type T (or derived from it), or nullptr.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    /// Self first, then descendants depth first; inactive objects skipped unless asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls the method `method` on every component that has one by that name. Returns how many
    /// were called; a message nobody takes is logged once per object and method.
    int SendMessage(std::string_view method, const MethodArg& arg = {});

    /// Calls `f(component)` for every awake, enabled component of this (active) object that
    /// overrides `hook`, each call contained like a frame hook. Engine systems deliver events
    /// (contacts, triggers, root motion, IK) through it.
    template <typename F>
    void DispatchHook(Hook hook, F&& f);

    /// "Root/Child/Object".
    std::string Path() const;
    bool IsPendingDestroy() const { return pendingDestroy_; }

  private:
    friend class Scene;
    friend class Engine;
    friend class Transform;
    friend class Lifecycle;
    GameObject() = default;
    template <typename T, typename F>
    void Walk(bool includeInactive, F&& f) const;
    /// Recomputes activeInHierarchy below here after a change and runs the hooks it implies.
    void RefreshActive(bool wasActiveInHierarchy);
    void SetHierarchyActive(bool active, std::vector<GameObject*>& changed);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when attached to a scene
    bool pendingDestroy_ = false;
    Scene* scene_ = nullptr;
    std::size_t sceneIndex_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::string> unheardMessages_;
};

// --- templates ----------------------------------------------------------------------------------

template <typename T>
const TypeInfo& TypeOf();

/// The component as a T, or nullptr. Registered component classes (and their registered bases)
/// are told apart by type, without a cast; anything else (an interface a component also
/// implements) falls back to dynamic_cast.
template <typename T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (RegisteredComponent<T>) {
        return c->type().IsA(TypeOf<T>()) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

template <typename T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
}

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->IsPendingDestroy()) continue;
        if (auto* t = ComponentAs<T>(c.get())) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->IsPendingDestroy()) continue;
        if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <typename T, typename F>
void GameObject::Walk(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (c->IsPendingDestroy()) continue;
        if (auto* t = ComponentAs<T>(c.get())) {
            if (!f(t)) return;
        }
    }
    for (Transform* child : transform_->children()) {
        child->gameObject().Walk<T>(includeInactive, f);
    }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // Depth first, self first; stop at the first hit.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : transform_->children()) {
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    Walk<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        return true;
    });
    return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
}

template <typename F>
void GameObject::DispatchHook(Hook hook, F&& f) {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!activeInHierarchy_ || pendingDestroy_) return;
        if (!(c->type().hooks & hook) || !c->IsAwake() || !c->IsEnabled() || c->IsPendingDestroy()) continue;
        c->InvokeHook(hook, [&] { f(*c); });
    }
}

template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace nb
