#pragma once
// The seam between the voice-over channel and whatever shows its words. The sound manager
// announces each voice-over as it starts; the subtitles of the level hook themselves in.
#include <functional>
#include <string>

#include "platform/core/core.h"

/// Voice-overs started in this run (engine service).
class VoiceOverCaptions : public nb::EngineService {
  public:
    /// No frame work of its own.
    nb::FramePhase phase() const override { return nb::FramePhase::App; }
    /// Set by the subtitles: the clip's asset path and how long it plays (seconds).
    std::function<void(const std::string& clip, float seconds)> onVoiceOver;
    /// Who set onVoiceOver (only its owner clears it, whatever order scenes come and go in).
    const void* owner = nullptr;
    /// Voice-overs announced in this run.
    int announced = 0;

    /// Announces one voice-over through the engine's service (created on first use).
    static void Announce(nb::Engine& engine, const std::string& clip, float seconds);
};
