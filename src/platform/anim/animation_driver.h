#pragma once
// Base of the components the scene's AnimatorSystem evaluates once per frame (after Update
// and routines, before LateUpdate): the Animator and the legacy ClipPlayer.
#include "platform/core/core.h"

namespace nb {

class AnimatorSystem;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

template <>
struct EnumNames<AnimatorUpdateMode> {
    static std::vector<std::pair<std::string_view, AnimatorUpdateMode>> Get() {
        return {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}};
    }
};

class AnimationDriver : public Component {
  public:
    /// Normal: scaled game time; UnscaledTime: real time (menus that animate while paused).
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    /// Advances by `dt` seconds and poses the objects; the system calls it, tests may too.
    virtual void Evaluate(float dt) = 0;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AnimatorSystem;
    AnimatorSystem* system_ = nullptr;
    bool failed_ = false;
};

}  // namespace nb
