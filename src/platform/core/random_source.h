#pragma once
// Seedable uniform random numbers. The generator is our own (xoshiro128**) so that a seed
// gives the same sequence on every platform, which replays rely on.
#include <cstdint>

#include "platform/core/math.h"

namespace nb {

class RandomSource {
  public:
    explicit RandomSource(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);

    /// Integer in [min, max); an empty range (max <= min) gives min.
    int Range(int min, int maxExclusive);
    /// Float in [min, max], both ends included.
    float Range(float min, float max);
    /// Float in [0, 1], both ends included.
    float Value();
    Vec3 InsideUnitSphere();
    Vec2 InsideUnitCircle();
    std::uint32_t NextU32();

  private:
    std::uint32_t s_[4]{};
};

}  // namespace nb
