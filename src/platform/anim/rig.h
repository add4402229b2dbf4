#pragma once
// Builds a rig's bone objects under the character so that game code finds bones by name
// ("Hips", "head") and parents weapons to them. Bones already present under the character
// (authored in a prefab with ragdoll bodies or weapons on them) are adopted, not duplicated:
// they are moved under their rig parent and put in the rest pose; missing ones are created.
#include <array>
#include <string>
#include <vector>

#include "platform/anim/humanoid.h"
#include "platform/anim/rig_desc.h"
#include "platform/core/core.h"

namespace nb {

class Rig : public Component {
    NB_COMPONENT(Rig)
  public:
    Asset<RigDesc> rig;
    /// Variant of the rig to dress (palette and props), or empty for the plain rig.
    std::string variant;

    void Awake() override { Build(); }

    /// Creates or adopts the bones, attachment points, bodies and props; safe to call again.
    void Build();
    bool IsBuilt() const { return built_; }

    /// The bone mapped to a humanoid id, or nullptr.
    Transform* GetBone(HumanBone bone) const;
    /// A bone, attachment point or prop by name, or nullptr.
    Transform* Find(std::string_view name) const;
    const RigDesc* desc() const { return rig.get(); }

    static void Describe(TypeBuilder<Rig>& t) { t.Field("rig", &Rig::rig).Field("variant", &Rig::variant); }

  private:
    struct Named {
        std::string name;
        Ref<Transform> transform;
    };
    Transform* FindOrCreate(const std::string& name, Transform& parent);
    void Dress(GameObject& go, const RigBody& body, const RigVariant* var);

    std::vector<Named> named_;
    std::array<Ref<Transform>, kHumanBoneCount> human_{};
    bool built_ = false;
};

/// Depth-first search of `root`'s descendants (not `root` itself) for an object by name,
/// inactive ones included.
Transform* FindDescendant(const Transform& root, std::string_view name);

}  // namespace nb
