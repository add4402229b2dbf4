#pragma once
// The one seam between the pause dialog and the player's settings panel, which the front end
// (above the level module) owns and hooks in here. Without it the pause dialog's settings
// button does nothing.
#include <functional>

#include "platform/core/core.h"

/// The settings panel as the level flow reaches it (engine service).
class SettingsOpener : public nb::EngineService {
  public:
    /// No frame work of its own.
    nb::FramePhase phase() const override { return nb::FramePhase::App; }
    /// Set by the front end: shows the settings panel.
    std::function<void()> open;
    /// Set by the front end: the back key's turn while the panel is up; true when the panel
    /// took it (closed, or kept it for a binding it waits for), false when the panel is hidden.
    std::function<bool()> back;

    /// Opens the panel if the front end hooked one in.
    static void Open(nb::Engine& engine);
    /// Offers the back key to the panel first; true when the panel took it.
    static bool Back(nb::Engine& engine);
};
