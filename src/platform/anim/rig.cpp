/*
 * Turns a rig description into a hierarchy of objects under the character and keeps lookups by
 * name and by humanoid id. Build walks bones, then attachments, then the chosen variant's props,
 * and each stage hangs its objects on those made by earlier ones. FindOrCreate reuses objects
 * already present and Dress overwrites their visual, which is what lets Build run repeatedly on
 * the same character.
 */
#include "platform/anim/rig.h"

#include "platform/anim/animator.h"

namespace nb {

Transform* FindDescendant(const Transform& root, std::string_view name) {
    // A child is tested before its own subtree, but an earlier sibling's whole subtree comes
    // before the next sibling, so a deep match can win over a direct child.
    for (Transform* c : root.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* hit = FindDescendant(*c, name)) return hit;
    }
    return nullptr;
}

Transform* Rig::FindOrCreate(const std::string& name, Transform& parent) {
    // The search covers the whole character, not just the wanted parent, so an object elsewhere is
    // moved rather than duplicated. Two rig parts with the same name would therefore end up
    // sharing one object.
    Transform* t = FindDescendant(transform(), name);
    if (t) {
        if (t->parent() != &parent) t->SetParent(&parent, false);
        return t;
    }
    return &scene().CreateObject(name, &parent)->transform();
}

void Rig::Dress(GameObject& go, const RigBody& body, const RigVariant* var) {
    BoneVisual* v = go.GetComponent<BoneVisual>();
    if (!v) v = go.AddComponent<BoneVisual>();
    v->shape = body.shape;
    v->size = body.size;
    v->center = body.center;
    v->rotation = body.rotation;
    v->taper = body.taper;
    v->color = rig->ResolveColor(body, var);
}

void Rig::Build() {
    if (!rig) {
        Log::Warning(fmt::format("{}: rig has no rig asset; no bones built", DescribeComponent(*this)));
        return;
    }
    const RigDesc& d = *rig;
    const RigVariant* var = d.FindVariant(variant);
    if (!variant.empty() && !var)
        Log::Warning(fmt::format("{}: rig '{}' has no variant '{}'; using the plain rig",
                                 DescribeComponent(*this), d.name, variant));
    // Both lookups are refilled from scratch, so a rebuild leaves no entries from the previous rig
    // or variant.
    named_.clear();
    human_.fill(Ref<Transform>());
    std::vector<Transform*> bones(d.bones.size(), nullptr);
    for (std::size_t i = 0; i < d.bones.size(); ++i) {
        const RigBone& b = d.bones[i];
        // Parents precede their children in the list, so the parent's entry in bones is already
        // filled when it is read here.
        Transform& parent = b.parent < 0 ? transform() : *bones[static_cast<std::size_t>(b.parent)];
        Transform* t = FindOrCreate(b.name, parent);
        t->SetLocalPosition(b.position);
        t->SetLocalRotation(b.rotation);
        bones[i] = t;
        named_.push_back({b.name, t});
        if (b.human) human_[static_cast<std::size_t>(*b.human)] = t;
        for (std::size_t k = 0; k < b.bodies.size(); ++k) {
            // The first body sits on the bone itself; more bodies hang as children of it.
            if (k == 0) {
                Dress(t->gameObject(), b.bodies[k], var);
            } else {
                // The index keeps unnamed bodies apart and stable between builds: the second body
                // of "Chest" becomes "Chest_body1" and is found again next time.
                const std::string n =
                    b.bodies[k].name.empty() ? fmt::format("{}_body{}", b.name, k) : b.bodies[k].name;
                Dress(FindOrCreate(n, *t)->gameObject(), b.bodies[k], var);
            }
        }
    }
    for (const RigAttachment& a : d.attachments) {
        Transform* t = FindOrCreate(a.name, *bones[static_cast<std::size_t>(a.bone)]);
        t->SetLocalPosition(a.position);
        t->SetLocalRotation(a.rotation);
        named_.push_back({a.name, t});
    }
    if (var) {
        for (const RigProp& p : var->props) {
            // Find reads the list filled above, so props must come after bones and attachments.
            Transform* parent = Find(p.attach);
            if (!parent) continue;  // checked when the rig was loaded
            Transform* t = FindOrCreate(p.body.name, *parent);
            t->SetLocalPosition(Vec::zero);
            t->SetLocalRotation(kIdentity);
            Dress(t->gameObject(), p.body, var);
            named_.push_back({p.body.name, t});
        }
    }
    built_ = true;
    // This comes last so that the animator rebinds against the finished hierarchy.
    if (auto* anim = GetComponent<Animator>()) anim->Rebind();
}

Transform* Rig::GetBone(HumanBone bone) const {
    const auto i = static_cast<std::size_t>(bone);
    return i < human_.size() ? human_[i].Get() : nullptr;
}

Transform* Rig::Find(std::string_view name) const {
    // The first match wins, in the order bones, attachments, props.
    for (const Named& n : named_)
        if (n.name == name) return n.transform.Get();
    return nullptr;
}

}  // namespace nb
