/*
 * Works out how loud and from which direction a source is heard, keeping no state. PlaceSource
 * moves the source into the listener's frame, then blends in the distance gain from RolloffGain.
 */
#include "platform/audio/audio_space.h"

#include <algorithm>
#include <cmath>

namespace nb {

float RolloffGain(AudioRolloff mode, float distance, float minDistance, float maxDistance) {
    // The floor keeps the divisions below away from zero, and a maximum under the minimum is
    // raised to it.
    const float minD = std::max(minDistance, 1e-3f);
    const float maxD = std::max(maxDistance, minD);
    if (!(distance > minD)) return 1.0f;
    if (mode == AudioRolloff::Linear) return Clamp01(1.0f - (distance - minD) / std::max(maxD - minD, 1e-3f));
    // With limits 1 and 500, distance 4 gives 0.25, and beyond 500 the gain stays at 0.002.
    return minD / std::min(distance, maxD);
}

MixerPlacement PlaceSource(const Vec3& sourceWorld, const ListenerPose& listener,
                           const SpatialParams& params) {
    const float blend = Clamp01(params.spatialBlend);
    MixerPlacement out;
    if (blend <= 0) return out;
    const Vec3 local = glm::inverse(listener.rotation) * (sourceWorld - listener.position);
    const float distance = glm::length(local);
    // At blend 0.5, a distance gain of 0.2 becomes 0.6.
    out.gain =
        Lerp(1.0f, RolloffGain(params.rolloff, distance, params.minDistance, params.maxDistance), blend);
    // A source almost on top of the listener gets no direction, which also avoids dividing by
    // zero.
    if (blend >= 0.5f && distance > 1e-4f) out.direction = ToMixerSpace(local / distance);
    return out;
}

}  // namespace nb
