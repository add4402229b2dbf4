#pragma once
// Activation and property tracks of clips, applied to the objects they name. Targets are
// looked up once and remembered; a target that is missing or a field that refuses the value
// is reported once and skipped from then on.
#include <string>
#include <unordered_map>

#include "platform/anim/animation_clip.h"
#include "platform/core/core.h"

namespace nb {

class DiscreteTracks {
  public:
    /// Applies the clip's activation and property tracks at clip time `t` under `root`.
    void Apply(Transform& root, const AnimationClip& clip, float t);
    void Reset() {
        objects_.clear();
        fields_.clear();
    }

  private:
    struct FieldTarget {
        Ref<Component> component;
        const FieldInfo* field = nullptr;
        bool failed = false;
    };
    GameObject* Object(Transform& root, const std::string& path);
    std::unordered_map<std::string, Ref<GameObject>> objects_;
    std::unordered_map<std::string, FieldTarget> fields_;
};

}  // namespace nb

namespace nb {

/// Sends collected clip events to the object's components (optional ones only when some
/// component takes them). Empties `events`.
void SendClipEvents(GameObject& go, std::vector<AnimationEvent>& events);

}  // namespace nb
