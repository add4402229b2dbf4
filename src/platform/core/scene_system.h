#pragma once
// Per-scene subsystems (physics world, animator pass, renderer lists...). A scene creates one
// of each kind on first use (Scene::System<T>()) and destroys them with itself, after all its
// objects. The engine calls the phase hooks in frame order, systems in creation order.
namespace nb {

class Scene;

class SceneSystem {
  public:
    explicit SceneSystem(Scene& scene) : scene_(scene) {}
    virtual ~SceneSystem() = default;
    SceneSystem(const SceneSystem&) = delete;
    SceneSystem& operator=(const SceneSystem&) = delete;

    Scene& scene() const { return scene_; }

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

/// Process-wide back ends (window, GL device, audio device, input). Same phases, once per frame.
class EngineService {
  public:
    virtual ~EngineService() = default;
    /// First thing in a frame (input poll).
    virtual void BeginFrame() {}
    virtual void PostFrame() {}
    virtual void Render() {}
};

}  // namespace nb
