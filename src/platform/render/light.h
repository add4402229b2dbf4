#pragma once
// The scene's sun: one directional light shining along its object's forward axis, with an
// optional shadow map. Further lights are ignored (one log line).
#include "platform/core/core.h"

namespace nb {

class Light : public Component {
    NB_COMPONENT(Light)

  public:
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1;
    bool shadows = true;
    /// 0 no darkening .. 1 full darkness in shadow (ambient still lights it).
    float shadowStrength = 0.8f;

    static void Describe(TypeBuilder<Light>& t) {
        t.Field("color", &Light::color)
            .Field("intensity", &Light::intensity)
            .Field("shadows", &Light::shadows)
            .Field("shadowStrength", &Light::shadowStrength);
    }
};

}  // namespace nb
