#pragma once
// Where a source is heard from. The world is left-handed (x right, y up, +z ahead); OpenAL's
// listener space is right-handed with -z ahead. ToMixerSpace is the one place that flips z: a
// source is first expressed in the listener's own (left-handed) frame, then handed to the
// mixer as (x, y, -z). Nothing else in the engine passes positions to OpenAL.
#include "platform/core/math.h"

namespace nb {

/// How a 3D source fades with distance.
enum class AudioRolloff {
    /// Gain minDistance / distance, held from maxDistance on (a natural-sounding fall-off).
    Logarithmic,
    /// Gain falls in a straight line from 1 at minDistance to 0 at maxDistance.
    Linear,
};

/// The listener's pose in the world.
struct ListenerPose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

/// A source's 3D settings (the AudioSource fields of the same names).
struct SpatialParams {
    /// 0 = 2D (no direction, no distance fall-off) .. 1 = fully 3D.
    float spatialBlend = 0;
    AudioRolloff rolloff = AudioRolloff::Logarithmic;
    float minDistance = 1;
    float maxDistance = 500;
};

/// Direction and distance gain of a source for the mixer.
struct MixerPlacement {
    /// Unit direction in mixer space, or zero when the sound has no direction.
    Vec3 direction{0, 0, 0};
    float gain = 1;
};

/// A point in the listener's own frame, in OpenAL's right-handed listener space.
inline Vec3 ToMixerSpace(const Vec3& listenerLocal) {
    return {listenerLocal.x, listenerLocal.y, -listenerLocal.z};
}

/// Distance gain (0..1) for a 3D source.
float RolloffGain(AudioRolloff mode, float distance, float minDistance, float maxDistance);

/// Places a source at `sourceWorld` for `listener`. The blend scales the distance fall-off
/// smoothly; the mixer pans only sources that are at least half 3D (OpenAL pans by direction
/// alone, so there is no half-panned position to give it).
MixerPlacement PlaceSource(const Vec3& sourceWorld, const ListenerPose& listener,
                           const SpatialParams& params);

}  // namespace nb
