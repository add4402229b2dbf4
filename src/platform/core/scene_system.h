#pragma once
// Per-scene subsystems (physics world, animator pass, navigation...). A scene creates one of
// each kind on first use (Scene::System<T>()) and destroys them with itself, after all its
// objects, newest first. The engine calls the hooks in frame order (docs/frame.md) and, within
// a step, systems in the order of their declared phase, whichever was created first.
#include "platform/core/frame_order.h"

namespace nb {

class Scene;

class SceneSystem {
  public:
    explicit SceneSystem(Scene& scene) : scene_(scene) {}
    virtual ~SceneSystem() = default;
    SceneSystem(const SceneSystem&) = delete;
    SceneSystem& operator=(const SceneSystem&) = delete;

    Scene& scene() const { return scene_; }

    /// Where this system runs among the scene's others, in every step.
    virtual FramePhase phase() const = 0;

    /// One physics step of `dt` scaled seconds (before components' FixedUpdate).
    virtual void FixedStep(float /*dt*/) {}
    /// After FixedUpdate: deliver buffered contacts and triggers.
    virtual void AfterFixedStep() {}
    /// After Update and routines: animators, root motion, IK.
    virtual void Animate(float /*dt*/) {}
    /// After LateUpdate and deferred destroys.
    virtual void PostFrame() {}
    virtual void Render() {}

  private:
    Scene& scene_;
};

/// Process-wide back ends (window, GL device, audio device, input). Same steps, once per
/// frame, ordered by their declared phase like systems.
class EngineService {
  public:
    virtual ~EngineService() = default;
    /// Where this service runs among the others, in every step.
    virtual FramePhase phase() const = 0;
    /// First thing in a frame (input poll).
    virtual void BeginFrame() {}
    virtual void PostFrame() {}
    virtual void Render() {}
};

}  // namespace nb
