#pragma once
// Look of a scene's world: sky gradient, ambient light, fog, shadow range. The renderer uses
// the first active one (active scene first); without one, the defaults below.
#include "platform/core/core.h"

namespace nb {

/// The values themselves, with their defaults (used when a scene has no RenderSettings).
struct RenderLook {
    Color skyTop{0.36f, 0.55f, 0.82f, 1};
    Color skyHorizon{0.80f, 0.86f, 0.92f, 1};
    Color skyBottom{0.42f, 0.42f, 0.44f, 1};
    /// Hemispheric ambient: light from above and from below.
    Color ambientSky{0.50f, 0.56f, 0.66f, 1};
    Color ambientGround{0.30f, 0.27f, 0.24f, 1};
    /// Strength of the soft edge light that keeps silhouettes readable.
    float rimStrength = 0.25f;
    bool fog = true;
    /// Fog fades to the horizon colour between these distances.
    float fogStart = 30;
    float fogEnd = 160;
    /// Distance from the camera that the shadow map covers.
    float shadowDistance = 40;
};

class RenderSettings : public Component {
    NB_COMPONENT(RenderSettings)

  public:
    Color skyTop = RenderLook{}.skyTop;
    Color skyHorizon = RenderLook{}.skyHorizon;
    Color skyBottom = RenderLook{}.skyBottom;
    Color ambientSky = RenderLook{}.ambientSky;
    Color ambientGround = RenderLook{}.ambientGround;
    float rimStrength = RenderLook{}.rimStrength;
    bool fog = RenderLook{}.fog;
    float fogStart = RenderLook{}.fogStart;
    float fogEnd = RenderLook{}.fogEnd;
    float shadowDistance = RenderLook{}.shadowDistance;

    RenderLook Look() const {
        return {skyTop,      skyHorizon, skyBottom, ambientSky, ambientGround,
                rimStrength, fog,        fogStart,  fogEnd,     shadowDistance};
    }

    static void Describe(TypeBuilder<RenderSettings>& t) {
        t.Field("skyTop", &RenderSettings::skyTop)
            .Field("skyHorizon", &RenderSettings::skyHorizon)
            .Field("skyBottom", &RenderSettings::skyBottom)
            .Field("ambientSky", &RenderSettings::ambientSky)
            .Field("ambientGround", &RenderSettings::ambientGround)
            .Field("rimStrength", &RenderSettings::rimStrength)
            .Field("fog", &RenderSettings::fog)
            .Field("fogStart", &RenderSettings::fogStart)
            .Field("fogEnd", &RenderSettings::fogEnd)
            .Field("shadowDistance", &RenderSettings::shadowDistance);
    }
};

}  // namespace nb
