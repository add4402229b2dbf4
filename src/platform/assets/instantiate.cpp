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
        if (c.get() == &st || c->IsPendingDestroy()) continue;
        Component* copy = dst->AddComponent(c->type());
        if (!copy) continue;
        copy->SetEnabled(c->IsEnabled());
        const TypeInfo& type = c->type();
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

}  // namespace

GameObject* InstantiateInto(const GameObject& original, Scene& target, Transform* parent) {
    Engine& engine = target.engine();
    Scene staging(engine, "Instantiate", Scene::Kind::Staging);
    RemapTable table;
    GameObject* root = CloneTree(original, staging, nullptr, table);
    RemapTree(*root, table);
    engine.Graft(*root, target, parent);
    return root;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    Engine& engine = original.engine();
    Scene& target = parent ? parent->gameObject().scene() : engine.activeScene();
    return InstantiateInto(original, target, parent);
}

GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
    Engine& engine = original.engine();
    Scene& target = parent ? parent->gameObject().scene() : engine.activeScene();
    // Placed before it wakes, so Awake already sees the final pose.
    Scene staging(engine, "Instantiate", Scene::Kind::Staging);
    RemapTable table;
    GameObject* root = CloneTree(original, staging, nullptr, table);
    RemapTree(*root, table);
    Transform& t = root->transform();
    if (parent) {
        const Quat pr = parent->rotation();
        t.SetLocalPosition(parent->InverseTransformPoint(position));
        t.SetLocalRotation(glm::inverse(pr) * rotation);
    } else {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
    }
    engine.Graft(*root, target, parent);
    return root;
}

}  // namespace nb
