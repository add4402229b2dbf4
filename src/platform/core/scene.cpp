/*
 * Owns the game objects and systems of one scene and answers lookups by name, path and tag.
 * objects_ holds ownership in no meaningful order; hierarchy order comes from roots_ and the
 * transforms' child lists, which AllObjects walks depth first. Adopt and Release keep objects_ and
 * the tag index in step, while root and parent links are handled separately. Systems live in four
 * parallel arrays sorted by frame order, so every insertion or removal must touch all four at the
 * same index.
 */
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/type_builder.h"

namespace nb {

Scene::Scene(Engine& engine, std::string name, Kind kind)
    : engine_(engine), name_(std::move(name)), kind_(kind) {}

Scene::~Scene() {
    // The engine tears live scenes down (with hooks) before deleting them; what is left here is
    // a staging or asset scene, or the engine's own shutdown: drop objects without hooks.
    for (auto& o : objects_) {
        // Unregistering is a pass of its own, so no object of the scene is still registered once
        // the first one is freed.
        for (auto& c : o->components_) ObjectRegistration::Unregister(*c);
        ObjectRegistration::Unregister(*o);
    }
    // Components may reach their scene's systems while dying, so objects go first.
    objects_.clear();
    roots_.clear();
    // Newest first: a system may lean on one created before it.
    while (!systems_.empty()) {
        // The arrays are in frame order, not creation order, so the newest is looked up by birth
        // number. Births 2, 0, 1 are removed from index 0, then 1, then 0.
        const auto newest = static_cast<std::size_t>(
            std::max_element(systemBorn_.begin(), systemBorn_.end()) - systemBorn_.begin());
        const auto at = static_cast<std::ptrdiff_t>(newest);
        // The system is taken out of all four arrays before it is destroyed, so its destructor
        // finds them consistent and without itself.
        auto doomed = std::move(systems_[newest]);
        systems_.erase(systems_.begin() + at);
        systemTypes_.erase(systemTypes_.begin() + at);
        systemKeys_.erase(systemKeys_.begin() + at);
        systemBorn_.erase(systemBorn_.begin() + at);
        doomed.reset();
    }
}

void Scene::AddSystem(std::unique_ptr<SceneSystem> sys, std::type_index type) {
    const FrameOrderKey key{sys->phase(), type.name()};
    // upper_bound puts a system after those with an equal key, so ties stay in the order they were
    // added.
    const auto at = std::upper_bound(systemKeys_.begin(), systemKeys_.end(), key) - systemKeys_.begin();
    systemKeys_.insert(systemKeys_.begin() + at, key);
    systemTypes_.insert(systemTypes_.begin() + at, type);
    systemBorn_.insert(systemBorn_.begin() + at, systemsBorn_++);
    systems_.insert(systems_.begin() + at, std::move(sys));
}

// Steps through the systems by key and not by index, so one added in the middle of a walk shifts
// nothing: after A, with C next, a newly added B is returned first. A null `after` starts at the
// front. `key` is written only when a system is found, and after the comparison, so both may refer
// to the same variable.
SceneSystem* Scene::NextSystem(const FrameOrderKey* after, FrameOrderKey& key) const {
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (!after || *after < systemKeys_[i]) {
            key = systemKeys_[i];
            return systems_[i].get();
        }
    }
    return nullptr;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> go(new GameObject());
    GameObject* raw = go.get();
    raw->name_ = std::move(name);
    raw->scene_ = this;
    ObjectRegistration::Register(*raw, engine_.handles());
    // The transform is component 0 and never gets hooks.
    auto t = std::make_unique<Transform>();
    t->gameObject_ = raw;
    // The type and the two flags are set by hand, marking the transform as already awoken and
    // started.
    t->type_ = &TypeOf<Transform>();
    t->awoken_ = t->started_ = true;
    ObjectRegistration::Register(*t, engine_.handles());
    raw->transform_ = t.get();
    raw->components_.push_back(std::move(t));
    Adopt(std::move(go));
    // A parent from another scene is ignored and the object becomes a root here. Under an accepted
    // parent it takes over that parent's active state, so it starts inactive below an inactive
    // one.
    if (parent && &parent->gameObject().scene() == this) {
        raw->transform_->parent_ = parent;
        parent->NoteLayoutChange();
        parent->children_.push_back(raw->transform_);
        raw->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    } else {
        AddRoot(raw);
        raw->activeInHierarchy_ = true;
    }
    return raw;
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    go->scene_ = this;
    // The index is read before push_back, so it is the slot the object is about to fill. Release
    // relies on it to find the object without a search.
    go->sceneIndex_ = objects_.size();
    Tag(go.get());
    objects_.push_back(std::move(go));
}

// Hands ownership back to the caller; `go` must belong to this scene. The last object fills the
// gap, so A B C D without B becomes A D C, and the moved object's index is updated. Entries in
// roots_ and parent links are left as they are.
std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    Untag(go);
    const std::size_t i = go->sceneIndex_;
    std::unique_ptr<GameObject> out = std::move(objects_[i]);
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->sceneIndex_ = i;
    }
    objects_.pop_back();
    return out;
}

void Scene::AddRoot(GameObject* go, int index) {
    // A negative or too large index appends. With three roots, 1 makes the object second and 3
    // puts it last.
    if (index < 0 || static_cast<std::size_t>(index) >= roots_.size())
        roots_.push_back(go);
    else
        roots_.insert(roots_.begin() + index, go);
}

void Scene::RemoveRoot(GameObject* go) {
    std::erase(roots_, go);
}

std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    // The lambda receives itself as `self` in order to recurse. Each parent comes before its
    // children, and inactive objects are included.
    auto walk = [&](auto&& self, GameObject* g) -> void {
        out.push_back(g);
        for (Transform* c : g->transform().children()) self(self, &c->gameObject());
    };
    for (GameObject* r : roots_) walk(walk, r);
    return out;
}

GameObject* Scene::FindImpl(std::string_view nameOrPath, bool includeInactive) const {
    auto usable = [&](const GameObject* g) { return includeInactive || g->activeInHierarchy(); };
    if (nameOrPath.empty()) return nullptr;
    std::string_view path = nameOrPath;
    const bool rooted = path.front() == '/';
    if (rooted) path.remove_prefix(1);
    const auto slash = path.find('/');
    // A path with a slash inside starts at a root, with or without a leading slash. Roots may
    // share a name, so when one has no usable match below it the next is tried.
    if (slash != std::string_view::npos) {
        const std::string_view head = path.substr(0, slash);
        for (GameObject* r : roots_) {
            if (r->name() != head) continue;
            Transform* t = r->transform().Find(path.substr(slash + 1));
            if (t && usable(&t->gameObject())) return &t->gameObject();
        }
        return nullptr;
    }
    // "Door" matches at any depth and "/Door" only among the roots. An unusable match does not end
    // the search, so an inactive Door can be passed over for a later active one.
    for (GameObject* g : AllObjects()) {
        if (rooted && g->transform().parent()) continue;
        if (g->name() == path && usable(g)) return g;
    }
    return nullptr;
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
    return FindImpl(nameOrPath, false);
}
GameObject* Scene::FindIncludingInactive(std::string_view nameOrPath) const {
    return FindImpl(nameOrPath, true);
}

void Scene::Tag(GameObject* go) {
    // Untagged objects are left out of the index; Tagged finds them by walking the hierarchy.
    if (go->tag_ != "Untagged") tagged_[go->tag_].push_back(go);
}

// Must run while tag_ still holds the old tag, because that names the list to search. Emptied
// lists are dropped, so the map holds only tags in use.
void Scene::Untag(GameObject* go) {
    if (go->tag_ == "Untagged") return;
    auto it = tagged_.find(go->tag_);
    if (it == tagged_.end()) return;
    std::erase(it->second, go);
    if (it->second.empty()) tagged_.erase(it);
}

namespace {
/// Sibling positions from the scene root down: orders objects as a depth-first walk would.
std::vector<std::size_t> HierarchyKey(const GameObject& g, const std::vector<GameObject*>& roots) {
    std::vector<std::size_t> key;
    const Transform* t = &g.transform();
    // Positions are gathered from the object upward and then reversed. The second child of the
    // first child of the third root collects 1, 0, 2 and gets the key 2, 0, 1.
    for (; t->parent(); t = t->parent()) {
        const auto& siblings = t->parent()->children();
        key.push_back(
            static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), t) - siblings.begin()));
    }
    key.push_back(
        static_cast<std::size_t>(std::find(roots.begin(), roots.end(), &t->gameObject()) - roots.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}
}  // namespace

std::vector<GameObject*> Scene::Tagged(std::string_view tag, bool firstOnly) const {
    std::vector<GameObject*> out;
    const auto usable = [](const GameObject* g) { return g->activeInHierarchy() && !g->IsPendingDestroy(); };
    if (tag == "Untagged") {
        // This walk is already in hierarchy order, so it can stop at the first hit without
        // sorting.
        for (GameObject* g : AllObjects()) {
            if (g->tag() != tag || !usable(g)) continue;
            out.push_back(g);
            if (firstOnly) break;
        }
        return out;
    }
    auto it = tagged_.find(std::string(tag));
    if (it == tagged_.end()) return out;
    // The index lists objects in the order they were tagged, so keys are needed to give the same
    // order as a walk. Objects that are inactive or pending destruction are dropped before their
    // key is built.
    std::vector<std::pair<std::vector<std::size_t>, GameObject*>> keyed;
    for (GameObject* g : it->second)
        if (usable(g)) keyed.emplace_back(HierarchyKey(*g, roots_), g);
    // Vectors compare element by element and a prefix sorts first: parent 2, 0 comes before its
    // child 2, 0, 1, and both before 2, 1.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, g] : keyed) {
        out.push_back(g);
        if (firstOnly) break;
    }
    return out;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    const std::vector<GameObject*> found = Tagged(tag, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    return Tagged(tag, false);
}

}  // namespace nb
