/*
 * Copies an object tree in two passes inside a staging scene, then grafts the result into its
 * target. CloneTree duplicates objects and fields while filling a table from source to copy;
 * RemapTree then uses the finished table to redirect references. The public functions differ in
 * the Placement they hand to CopyInto.
 */
#include "platform/assets/instantiate.h"

namespace nb {

namespace {

GameObject* CloneTree(const GameObject& src, Scene& staging, Transform* parent, RemapTable& table) {
    GameObject* dst = staging.CreateObject(src.name(), parent);
    dst->SetTag(src.tag());
    dst->SetLayer(src.layer());
    const Transform& st = src.transform();
    Transform& dt = dst->transform();
    dt.SetLocalPosition(st.localPosition());
    dt.SetLocalRotation(st.localRotation());
    dt.SetLocalScale(st.localScale());
    table[&src] = dst;
    table[&st] = &dt;
    for (const auto& c : src.components()) {
        // CreateObject already made the copy's Transform; components awaiting destruction are left
        // out and get no table entry.
        if (c.get() == &st || c->IsPendingDestroy()) continue;
        Component* copy = dst->AddComponent(c->type());
        if (!copy) continue;
        copy->SetEnabled(c->IsEnabled());
        const TypeInfo& type = c->type();
        // References still point into the original here. They are redirected once the table is
        // complete, since one may name an object cloned later.
        for (const FieldInfo& f : type.fields) f.copy(type.self(copy), type.constSelf(c.get()));
        table[c.get()] = copy;
    }
    for (const Transform* child : st.children()) CloneTree(child->gameObject(), staging, &dt, table);
    // Active flag last, so children are created under an active parent and then hidden with it.
    dst->SetActive(src.activeSelf());
    return dst;
}

void RemapTree(GameObject& copy, const RemapTable& table) {
    for (const auto& c : copy.components()) {
        const TypeInfo& type = c->type();
        for (const FieldInfo& f : type.fields) f.remap(type.self(c.get()), table);
    }
    for (Transform* child : copy.transform().children()) RemapTree(child->gameObject(), table);
}

/// Where a copy goes: a scene, a parent in it (or none) and, when given, a world pose.
struct Placement {
    Scene& target;
    Transform* parent;
    // Set together with rotation or not at all: CopyInto tests only this one before reading both.
    const Vec3* position = nullptr;
    const Quat* rotation = nullptr;
};

GameObject* CopyInto(const GameObject& original, const Placement& at) {
    Engine& engine = at.target.engine();
    // Built apart from the target, so copying an object under its own descendant never walks into
    // the copy being made.
    Scene staging(engine, "Instantiate", Scene::Kind::Staging);
    RemapTable table;
    GameObject* root = CloneTree(original, staging, nullptr, table);
    RemapTree(*root, table);
    if (at.position) {
        // Placed before it wakes, so Awake already sees the final pose.
        Transform& t = root->transform();
        if (at.parent) {
            t.SetLocalPosition(at.parent->InverseTransformPoint(*at.position));
            // Inverse parent times world: under a parent turned 90 degrees about Y, a wanted 120
            // about Y becomes 30 locally. The local scale stays the original's.
            t.SetLocalRotation(glm::inverse(at.parent->rotation()) * *at.rotation);
        } else {
            t.SetLocalPosition(*at.position);
            t.SetLocalRotation(*at.rotation);
        }
    }
    engine.Graft(*root, at.target, at.parent);
    return root;
}

// Without a parent this is the active scene, not the original's own, which for a library prefab is
// the asset scene.
Scene& TargetFor(const GameObject& original, Transform* parent) {
    return parent ? parent->gameObject().scene() : original.engine().activeScene();
}

}  // namespace

GameObject* InstantiateInto(const GameObject& original, Scene& target, Transform* parent) {
    return CopyInto(original, {target, parent});
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return CopyInto(original, {TargetFor(original, parent), parent});
}

GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
    return CopyInto(original, {TargetFor(original, parent), parent, &position, &rotation});
}

}  // namespace nb
