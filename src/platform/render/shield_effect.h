#pragma once
// A protective bubble drawn by the renderer: a see-through sphere that glows at its rim,
// brightens where it cuts into the ground or a body, and pulses slowly. It has no collider;
// it only shows that its owner is shielded.
#include "platform/core/core.h"

namespace nb {

class ShieldEffect : public Component {
    NB_COMPONENT(ShieldEffect)

  public:
    /// Radius in metres at the object's scale 1 (the object's largest scale multiplies it).
    float radius = 1.1f;
    /// Colour of the glow at the rim (rgb) and its strength (a).
    Color rimColor{1.0f, 0.78f, 0.3f, 0.9f};
    /// Colour and opacity of the faint body of the bubble where it is seen face-on.
    Color fillColor{1.0f, 0.86f, 0.45f, 0.07f};
    /// Pulses per second and how far the glow swells and fades with each (0..1).
    float pulseRate = 0.7f;
    float pulseAmount = 0.3f;

    static void Describe(TypeBuilder<ShieldEffect>& t) {
        t.Field("radius", &ShieldEffect::radius)
            .Field("rimColor", &ShieldEffect::rimColor)
            .Field("fillColor", &ShieldEffect::fillColor)
            .Field("pulseRate", &ShieldEffect::pulseRate)
            .Field("pulseAmount", &ShieldEffect::pulseAmount);
    }
};

}  // namespace nb
