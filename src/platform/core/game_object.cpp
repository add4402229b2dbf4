/*
 * Keeps an object in step with its scene and the lifecycle when its tag, components or active flag
 * change. Active changes spread down the transform tree first and reach the lifecycle afterwards.
 * In a scene that is not live, flags and components still change but no lifecycle calls are made.
 * Hooks and messages may alter the very lists being walked, so those loops check again as they go.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/type_builder.h"

namespace nb {

GameObject::~GameObject() = default;

Engine& GameObject::engine() const {
    return scene_->engine();
}

void GameObject::SetTag(std::string t) {
    if (t == tag_) return;
    // Untag runs while the object still carries the old tag, and Tag once it has the new one; keep
    // this order.
    scene_->Untag(this);
    tag_ = std::move(t);
    scene_->Tag(this);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning(fmt::format("{}: layer {} is outside 0..31, clamped", Path(), layer));
        layer = std::clamp(layer, 0, 31);
    }
    layer_ = layer;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error(fmt::format("{}: cannot add component '{}' (no factory)", Path(), type.name));
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    // Owner and type are set before registration and Attach, so code run from there can already
    // use them.
    c->gameObject_ = this;
    c->type_ = &type;
    ObjectRegistration::Register(*c, engine().handles());
    Component* raw = c.get();
    components_.push_back(std::move(c));
    transform_->NoteLayoutChange();
    // Comes last, when the component is already in the list and can be found by its own hooks.
    if (scene_->IsLive()) engine().lifecycle().Attach(*raw);
    return raw;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy_;
    activeSelf_ = active;
    transform_->NoteLayoutChange();
    RefreshActive(was);
}

// Adds only objects whose effective state flips, parents before children. If A is switched on and
// its child B is off by its own flag, B and everything below it stay inactive and out of
// `changed`.
void GameObject::SetHierarchyActive(bool active, std::vector<GameObject*>& changed) {
    const bool now = active && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        changed.push_back(this);
    }
    for (Transform* c : transform_->children()) c->gameObject().SetHierarchyActive(now, changed);
}

void GameObject::RefreshActive(bool /*wasActiveInHierarchy*/) {
    const Transform* p = transform_->parent();
    const bool parentActive = p ? p->gameObject().activeInHierarchy() : true;
    std::vector<GameObject*> changed;
    SetHierarchyActive(parentActive, changed);
    if (!scene_->IsLive()) return;
    // Flags first for the whole subtree, hooks after, so every hook sees a consistent tree.
    Lifecycle& lc = engine().lifecycle();
    // Held as Refs because a hook may destroy an object later in the list; its Ref then gives null
    // and is skipped.
    std::vector<Ref<GameObject>> refs(changed.begin(), changed.end());
    for (auto& r : refs) {
        GameObject* go = r.Get();
        if (!go) continue;
        // The flag is read again here, since an earlier hook may have switched this object.
        if (go->activeInHierarchy_)
            lc.Activated(*go);
        else
            lc.Deactivated(*go);
    }
}

int GameObject::SendMessage(std::string_view method, const MethodArg& arg) {
    int called = 0;
    // The count is fixed at the start, so components added by a called method do not get this
    // message; the second bound covers a list that shrinks.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->IsPendingDestroy()) continue;
        const MethodInfo* m = c->type().FindMethod(method);
        if (!m) continue;
        // Counted before the call, so a method that throws still counts as having taken the
        // message.
        ++called;
        try {
            m->invoke(*c, arg);
        } catch (const std::exception& e) {
            Log::Warning(fmt::format("{}.{} abandoned: {}", DescribeComponent(*c), method, e.what()));
        }
    }
    if (called == 0) {
        const std::string key(method);
        if (std::find(unheardMessages_.begin(), unheardMessages_.end(), key) == unheardMessages_.end()) {
            unheardMessages_.push_back(key);
            Log::Warning(fmt::format("{}: no component takes the message '{}'", Path(), method));
        }
    }
    return called;
}

std::string GameObject::Path() const {
    std::string p = name_;
    // Ancestors are put in front one by one: "Gun", "Hand/Gun", "Player/Hand/Gun".
    for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

}  // namespace nb
