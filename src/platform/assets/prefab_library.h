#pragma once
// Prefabs loaded from files into the engine's asset scene, where they sit inert (no hooks)
// until Instantiate copies them. Loaded once per path.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/core.h"

namespace nb {

class PrefabLibrary : public EngineService {
  public:
    FramePhase phase() const override { return FramePhase::Assets; }
    explicit PrefabLibrary(Engine& engine) : engine_(engine) {}

    /// The prefab's root, loading "path.json" (".json" may be omitted) on first use; nullptr with
    /// a log line when it is missing or broken.
    GameObject* Get(const std::string& path);
    /// Like Get, but throws LoadFailure instead of logging (for loaders that report upward).
    GameObject* Require(const std::string& path);

    /// The engine's library, created on first use.
    static PrefabLibrary& Of(Engine& engine);

  private:
    Engine& engine_;
    std::unordered_map<std::string, Ref<GameObject>> loaded_;
    std::vector<std::string> loading_;  // to refuse cycles
};

}  // namespace nb
