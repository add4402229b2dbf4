#pragma once
// Tweens of scene and UI objects with named parameters:
//
//   tween::MoveFrom(*dialog, {{"y", 0.0f}, {"time", 2.0f}});
//   tween::MoveTo(*dialog, {{"x", -2.0f * w}, {"time", 1.25f}, {"oncomplete", "hideObject"}});
//   tween::RotateBy(*button, {{"z", 1.0f}, {"time", 2.0f}, {"ignoretimescale", true},
//                             {"oncomplete", "resetObject"}});
//
// Parameters: "x", "y", "z" or "position" (a Vec3) for moves; "x", "y", "z" or "amount" in whole
// turns for rotate-by; "time" (default 1), "delay" (0), "easetype" by name (default
// "easeOutExpo"), "islocal" (false: world coordinates; for screen-space UI these are pixels from
// the bottom-left corner), "ignoretimescale" (false: scaled game time), "oncomplete" (a method
// called by name on "oncompletetarget", default the tweened object) and "oncompleteparams".
// Axes not passed keep their values; integers are taken as floats. A tween lives on its object
// (a Tweener component) and dies with it.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/core.h"
#include "platform/kits/tween/easing.h"

namespace nb::tween {

using Value = std::variant<float, int, bool, std::string, Vec3, GameObject*>;
using Params = std::vector<std::pair<std::string, Value>>;

void MoveFrom(GameObject& target, const Params& params);
void MoveTo(GameObject& target, const Params& params);
void RotateBy(GameObject& target, const Params& params);
/// Stops every tween on the object (without calling completions).
void Stop(GameObject& target);

/// One running tween. Added by the functions above; not meant to be placed in scenes.
class Tweener : public Component {
    NB_COMPONENT(Tweener)

    enum class Kind { Move, Rotate };
    Kind kind = Kind::Move;
    Vec3 from{}, to{};
    bool local = false;
    bool realtime = false;
    float duration = 1;
    float delay = 0;
    Ease ease = Ease::EaseOutExpo;
    std::string onComplete;
    Ref<GameObject> onCompleteTarget;
    MethodArg onCompleteArg;

    void Update() override;
    /// Progress so far, 0..1 (for tests and tools).
    float Progress() const { return duration <= 0 ? 1 : std::min(1.0f, elapsed_ / duration); }

  private:
    void Apply(float eased);
    float elapsed_ = 0;
    float waited_ = 0;
    bool done_ = false;
};

void RegisterTweenTypes(TypeRegistry& registry);

}  // namespace nb::tween
