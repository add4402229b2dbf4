#pragma once
// Small value types shared by the audio device, its voices and the components.
#include "platform/core/math.h"

namespace nb {

/// Which back end an AudioDevice runs on.
enum class AudioDeviceKind {
    /// The system's sound output (OpenAL Soft's default or a named device).
    Output,
    /// OpenAL Soft's loopback device: mixes only when asked, so headless runs and tests can
    /// read the mixed samples.
    Loopback,
    /// No mixing at all; voices keep time by the frame clock, so game logic behaves the same.
    Null,
};

enum class VoiceState { Stopped, Playing, Paused };

/// What a voice is told every frame. The AudioSource works these out from its fields.
struct VoiceParams {
    /// Linear gain after volume, mute and distance.
    float gain = 1;
    /// Playback rate: 2 plays twice as fast (and an octave higher). 0 holds still, silently.
    float pitch = 1;
    bool loop = false;
    /// Direction of the sound in the mixer's (OpenAL's) listener space: x right, y up, -z
    /// ahead. Zero is "inside the head": heard equally on both sides.
    Vec3 position{0, 0, 0};
};

}  // namespace nb
