#pragma once
#include <cstdint>

namespace nb {

/// A set of layers 0..31; the default is every layer.
struct LayerMask {
    std::uint32_t value = 0xFFFFFFFFu;
    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Nothing() { return {0}; }
    static constexpr LayerMask Only(int layer) { return {1u << static_cast<unsigned>(layer)}; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (value & (1u << static_cast<unsigned>(layer))) != 0;
    }
    bool operator==(const LayerMask&) const = default;
};

}  // namespace nb
