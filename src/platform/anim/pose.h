#pragma once
// Weighted accumulation of sampled clips over a set of binding slots, and the bound
// transforms they are written to. Shared by the animator and the clip player.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/core.h"

namespace nb {

/// Per slot: a sum of weighted rotations, positions and scales and the weight each got.
struct PoseBuffer {
    std::vector<Quat> rot;
    std::vector<Vec3> pos;
    std::vector<Vec3> scl;
    std::vector<float> wr, wp, ws;

    void Resize(std::size_t n);
    void Clear();
    std::size_t size() const { return rot.size(); }
    /// Adds `clip` at clip time `t` with weight `w`; `slots[i]` is the slot of curve i.
    void AddClip(const AnimationClip& clip, const std::vector<int>& slots, float t, float w);
    /// Adds a finished pose (see Finish) with weight `w`, only where it holds values.
    void AddPose(const PoseBuffer& finished, float w);
    /// Turns the sums into values: slots short of full weight are topped up from `rest`,
    /// rotations normalised. Slots that got no weight keep weight 0 (the pose leaves them).
    void Finish(const PoseBuffer& rest);
};

/// A bound slot: where it writes and the rest values it falls back to.
struct BoundSlot {
    Ref<Transform> target;
    bool rotation = false;
    bool position = false;
    bool scale = false;
};

/// The transforms a set of binding paths animate, with their rest pose.
class PoseBinding {
  public:
    /// Resolves each path under `root` (see AnimationClip for path rules); unresolved paths
    /// are reported in one warning line naming the object and up to a few paths.
    void Bind(Transform& root, const std::vector<BindingPath>& paths);
    bool bound() const { return bound_; }
    void Reset() { bound_ = false; }
    std::size_t size() const { return slots_.size(); }
    const BoundSlot& slot(std::size_t i) const { return slots_[i]; }
    const std::string& name(std::size_t i) const { return names_[i]; }
    /// Rest pose with full weight in every slot.
    const PoseBuffer& rest() const { return rest_; }
    /// Writes every channel the slots animate (rest values where `pose` holds none).
    void Write(const PoseBuffer& pose) const;

  private:
    std::vector<BoundSlot> slots_;
    std::vector<std::string> names_;
    PoseBuffer rest_;
    bool bound_ = false;
};

/// The object a clip path names under `root`: "" for root, "a/b" by path, else by name at
/// any depth (inactive objects included). nullptr when there is none.
Transform* ResolvePath(Transform& root, const std::string& path);

}  // namespace nb
