#pragma once
// The one seam between the camera cut scene and the enemy waves. At the end of the cut scene
// of level 9 and of the dungeon challenges the waves are turned loose; the wave controller
// hooks itself in here. Without a hook the wave owner's "StartEnemiesTracking" operation is
// called by name if it has one, so the cut scene works before and after the waves exist.
#include <functional>

#include "platform/core/core.h"

/// Wave starts asked for by cut scenes (engine service).
class CutSceneWaves : public nb::EngineService {
  public:
    /// No frame work of its own.
    nb::FramePhase phase() const override { return nb::FramePhase::App; }
    /// Set by the wave controller: starts the waves held by `waveOwner` (the camera's parent).
    std::function<void(nb::GameObject& waveOwner)> startEnemiesTracking;
    /// Wave starts asked for in this run.
    int started = 0;

    /// Starts the waves of `waveOwner` through the engine's service (created on first use).
    static void Start(nb::Engine& engine, nb::GameObject& waveOwner);
};
