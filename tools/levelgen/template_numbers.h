#pragma once
// Numbers in a template are written to the millimetre: finer digits are float noise, and a
// regenerated template then differs from the committed one only where its description did.
#include <cmath>

#include <nlohmann/json.hpp>

namespace levelgen {

inline float RoundMm(float v) {
    return std::round(v * 1000.0f) / 1000.0f;
}

inline nlohmann::ordered_json MmVec(float x, float y, float z) {
    return nlohmann::ordered_json::array({RoundMm(x), RoundMm(y), RoundMm(z)});
}

}  // namespace levelgen
