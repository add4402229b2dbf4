#pragma once
// Plays an AnimatorController on its object: parameters, per-layer state machines, blended
// poses written to the bones, root motion and the IK pass. Each frame, in the scene's
// Animate phase (after Update and routines, before LateUpdate):
//   1. requests made since the last frame (Play, CrossFade) take effect; each layer's state
//      machine advances, taking transitions (triggers are consumed by the transition that
//      used them) and collecting the events play crosses;
//   2. the layers' poses are blended and written to the bones;
//   3. root motion of layer 0 becomes deltaPosition / deltaRotation: components overriding
//      OnAnimatorMove get it, otherwise, with applyRootMotion, the transform moves;
//   4. for each layer with an IK pass, OnAnimatorIK(layer); then the goals set are solved;
//   5. clip events are sent (SendMessage) to the object's components.
// Parameters the controller lacks are silently ignored when set and read as 0/false.
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_driver.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/discrete_tracks.h"
#include "platform/anim/humanoid.h"
#include "platform/anim/ik_solver.h"
#include "platform/anim/pose.h"
#include "platform/core/core.h"

namespace nb {

/// A snapshot of a layer's current (or next) state. Cheap to copy and safe to keep across
/// frames and controller swaps.
struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    int tagHash = 0;
    /// Play position: 1 is one play of the state; keeps growing past 1 (loops and holds).
    float normalizedTime = 0;
    /// Seconds of one play at speed 1.
    float length = 0;
    float speed = 1;
    float speedMultiplier = 1;
    bool loop = false;

    /// True for the state's full name ("SwordCombo_L.slash2.5") or its short name ("slash2.5").
    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;
    /// False for the next state of a layer that is not in a transition.
    bool valid() const { return state_ >= 0 && controller_; }
    const std::string& fullName() const;
    const std::string& shortName() const;
    const std::string& tag() const;

  private:
    friend class Animator;
    std::shared_ptr<const AnimatorController> controller_;
    int layer_ = -1;
    int state_ = -1;
};

struct AnimatorTransitionInfo {
    /// 0 at the start of the transition, 1 at its end.
    float normalizedTime = 0;
    /// Seconds.
    float duration = 0;
    bool valid = false;
};

enum class AnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };

template <>
struct EnumNames<AnimatorCullingMode> {
    static std::vector<std::pair<std::string_view, AnimatorCullingMode>> Get() {
        return {{"AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate},
                {"CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms},
                {"CullCompletely", AnimatorCullingMode::CullCompletely}};
    }
};

class Animator : public AnimationDriver {
    NB_COMPONENT(Animator)
  public:
    /// The controller the scene file names; SetRuntimeAnimatorController swaps it at run time.
    Asset<AnimatorController> controller;
    /// Move the object by the clips' root motion when no component takes OnAnimatorMove.
    bool applyRootMotion = false;
    /// Playback speed of every state.
    float speed = 1;
    /// Kept for the game's on-/off-screen switch; every mode animates (no visibility test).
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    /// Keep state and parameters through disable/enable (otherwise enabling starts afresh,
    /// so a pop-up or fly-through plays again from its start).
    bool keepStateOnDisable = false;

    void OnEnable() override;
    void OnDisable() override;
    void Evaluate(float dt) override;

    // --- controller ----------------------------------------------------------------------------
    const Asset<AnimatorController>& runtimeAnimatorController() const { return controller; }
    /// Swaps the controller: layers restart at their default states; parameters that exist in
    /// both (same name and type) keep their values.
    void SetRuntimeAnimatorController(const Asset<AnimatorController>& c);
    /// Finds the bones again (after bones were added or replaced).
    void Rebind();

    // --- parameters ----------------------------------------------------------------------------
    void SetFloat(std::string_view name, float value);
    /// Moves the float toward `value`: the gap shrinks by e^(-deltaTime / dampTime), so it closes
    /// 63 % in one damp time, whatever the number of steps.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    /// Stays set until a transition uses it (or ResetTrigger).
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;
    int parameterCount() const;

    // --- layers and states ---------------------------------------------------------------------
    int layerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    /// Layer 0 always weighs 1.
    void SetLayerWeight(int layer, float weight);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, std::string_view stateName) const;

    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    /// Switches to a state at the next evaluation (layer -1: the first layer that has it).
    /// Without a time, a state already playing goes on and another starts at 0.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    /// Blends to a state over `normalizedDuration` of the current state's length.
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = kKeepTime);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1,
                              float normalizedTimeOffset = kKeepTime);

    // --- root motion -----------------------------------------------------------------------------
    /// World displacement of this evaluation's root motion (valid in OnAnimatorMove and after).
    Vec3 deltaPosition() const { return deltaPosition_; }
    /// Turn of this evaluation's root motion (about world up).
    Quat deltaRotation() const { return deltaRotation_; }
    /// Root motion as velocity (metres per second) over the last evaluation.
    Vec3 velocity() const { return velocity_; }
    /// Applies this evaluation's root motion to the transform (for OnAnimatorMove handlers
    /// that only want to add to it).
    void ApplyBuiltinRootMotion();

    // --- bones and IK ------------------------------------------------------------------------------
    /// The bone of a humanoid id (from the object's Rig, else by the default bone names), or
    /// nullptr.
    Transform* GetBoneTransform(HumanBone bone) const;
    bool isHuman() const { return GetBoneTransform(HumanBone::Hips) != nullptr; }
    /// Hips position in the world, as posed this frame.
    Vec3 bodyPosition() const;
    Quat bodyRotation() const;
    /// Moves the hips (in the IK pass; applied before the limbs are solved).
    void SetBodyPosition(const Vec3& p);
    void SetIKPosition(AvatarIKGoal goal, const Vec3& p);
    void SetIKPositionWeight(AvatarIKGoal goal, float w);
    void SetIKRotation(AvatarIKGoal goal, const Quat& q);
    void SetIKRotationWeight(AvatarIKGoal goal, float w);
    Vec3 GetIKPosition(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    Quat GetIKRotation(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(const Vec3& p);
    void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                         float clampWeight = 0.5f);

    /// 32-bit hash of a state or tag name (AnimatorStateInfo::fullPathHash and friends).
    static int StringToHash(std::string_view name) { return AnimatorHash(name); }

    static void Describe(TypeBuilder<Animator>& t);

  private:
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Playback {
        int state = -1;
        double time = 0;    ///< normalised, unwrapped
        bool fresh = true;  ///< not advanced yet: events at its start time still fire
        float length = 1;
    };
    struct Leaf {
        int motion;
        float weight;
    };
    struct Request {
        enum class Kind { None, Play, CrossFade } kind = Kind::None;
        int state = -1;
        float time = kKeepTime;
        float duration = 0;
        bool fixed = true;
    };
    struct Layer {
        Playback current, next;
        bool inTransition = false;
        bool frozen = false;  ///< the transition starts from a snapshot (it interrupted another)
        bool interruptible = false;
        bool startedThisFrame = false;  ///< a transition began this frame: no interruption now
        float duration = 0, elapsed = 0;
        float weight = 1;
        Request request;
        PoseBuffer pose, frozenPose;
        std::vector<char> mask;
    };
    struct IKGoal {
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };

    void SetTriggerMessage(const std::string& name);
    void ResetTriggerMessage(const std::string& name);
    void PlayMessage(const std::string& name);
    const AnimatorController* ctl() const { return live_.get(); }
    void EnsureLive();
    void ResetRuntime(const std::vector<ParamValue>* keep, const AnimatorController* old);
    void Bind();
    const ParamValue* Param(std::string_view name, AnimatorParameterType type) const;
    ParamValue* Param(std::string_view name, AnimatorParameterType type);
    int ResolveRequestState(std::string_view name, int& layer) const;
    void WarnUnknownState(std::string_view name);
    void RequestCrossFade(std::string_view stateName, float duration, int layer, float normalizedTimeOffset,
                          bool fixedTime);

    // State machine (animator_layer.cpp).
    void UpdateLayer(int li, float dt);
    bool TryImmediate(int li);
    bool Conditions(const AnimatorTransition& t) const;
    void StartTransition(int li, const AnimatorTransition& t);
    void BeginTo(int li, int state, float duration, float offset, bool interruptible);
    void Advance(int li, Playback& pb, double dt, float rootWeight);
    const AnimatorState& StateDef(int li, int state) const;
    /// Seconds of one play of the state (its blend weighted); fills leaves_.
    float StateLength(int li, const Playback& pb);
    /// Speed multiplier of the state (animator speed, state speed, speed parameter).
    float StateSpeed(int li, const Playback& pb) const;
    bool StateLoops(int li, int state) const;
    double TimeToExit(int li, const Playback& pb, const AnimatorTransition& t);
    void CollectLeaves(int motion, float weight, std::vector<Leaf>& out) const;
    void SampleLayer(int li);
    void SamplePlayback(int li, const Playback& pb, float weight, PoseBuffer& out);
    void ApplyDiscreteTracks();
    void DispatchEvents();

    // Bones, root motion and IK (animator_ik.cpp).
    void RunRootMotion(float dt);
    void RunIK();

    std::shared_ptr<const AnimatorController> live_;
    std::vector<ParamValue> params_;
    std::vector<Layer> layers_;
    PoseBinding binding_;
    PoseBuffer final_;
    std::vector<Leaf> leaves_;
    std::vector<AnimationEvent> pendingEvents_;
    DiscreteTracks discrete_;
    std::vector<std::string> warnedStates_;
    RootDelta root_;
    Vec3 deltaPosition_{0, 0, 0};
    Quat deltaRotation_{1, 0, 0, 0};
    Vec3 velocity_{0, 0, 0};
    std::array<IKGoal, kIKGoalCount> ik_{};
    LookAtWeights lookAt_{};
    Vec3 lookAtPosition_{0, 0, 0};
    bool bodyPositionSet_ = false;
    Vec3 bodyPosition_{0, 0, 0};
    std::array<Ref<Transform>, kHumanBoneCount> humanBones_{};
    LookAtChain lookChain_{};
    bool wasDisabled_ = false;
};

}  // namespace nb
