#pragma once
// The scene's animation pass: every enabled Animator and ClipPlayer, in the order they were
// enabled, once per frame in the Animate phase.
#include <vector>

#include "platform/anim/animation_driver.h"
#include "platform/core/scene.h"

namespace nb {

class AnimatorSystem : public SceneSystem {
  public:
    FramePhase phase() const override { return FramePhase::Animation; }
    explicit AnimatorSystem(Scene& scene) : SceneSystem(scene) {}
    ~AnimatorSystem() override;

    void Animate(float dt) override;

    void Add(AnimationDriver& d);
    void Remove(AnimationDriver& d);
    /// Drivers currently listed (for tests and stats).
    std::size_t Count() const;

  private:
    std::vector<Ref<AnimationDriver>> drivers_;
    bool holes_ = false;
};

}  // namespace nb
