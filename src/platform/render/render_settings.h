#pragma once
// Look of a scene's world: sky gradient, ambient light, fog, shadow range, exposure. The
// renderer uses the first active one (active scene first); without one, the day look. A
// "preset" picks a whole time of day ("day", "dusk", "night"); any field given beside it
// adjusts that preset.
#include <optional>

#include "platform/core/core.h"

namespace nb {

enum class SkyPreset { Day, Dusk, Night };

template <>
struct EnumNames<SkyPreset> {
    static std::vector<std::pair<std::string_view, SkyPreset>> Get() {
        return {{"day", SkyPreset::Day}, {"dusk", SkyPreset::Dusk}, {"night", SkyPreset::Night}};
    }
};

/// The values themselves, with the day look's defaults.
struct RenderLook {
    Color skyTop{0.30f, 0.50f, 0.82f, 1};
    Color skyHorizon{0.78f, 0.85f, 0.92f, 1};
    Color skyBottom{0.42f, 0.42f, 0.44f, 1};
    /// Hemispheric ambient: light from above and from below.
    Color ambientSky{0.46f, 0.52f, 0.62f, 1};
    Color ambientGround{0.30f, 0.27f, 0.24f, 1};
    /// Strength of the soft edge light that keeps silhouettes readable.
    float rimStrength = 0.25f;
    bool fog = true;
    /// Fog fades to the horizon colour between these distances.
    float fogStart = 30;
    float fogEnd = 160;
    /// Distance from the camera that the shadow map covers.
    float shadowDistance = 40;
    /// Multiplies the sun's own colour (a low warm sun at dusk, moonlight at night).
    Color sunTint{1, 1, 1, 1};
    /// Brightness before the tone curve.
    float exposure = 0.85f;
};

/// The look of a time of day.
RenderLook PresetLook(SkyPreset preset);

class RenderSettings : public Component {
    NB_COMPONENT(RenderSettings)

  public:
    SkyPreset preset = SkyPreset::Day;
    /// Each set field replaces the preset's value.
    std::optional<Color> skyTop, skyHorizon, skyBottom, ambientSky, ambientGround, sunTint;
    std::optional<float> rimStrength, fogStart, fogEnd, shadowDistance, exposure;
    std::optional<bool> fog;

    RenderLook Look() const;

    static void Describe(TypeBuilder<RenderSettings>& t) {
        t.Field("preset", &RenderSettings::preset)
            .Field("skyTop", &RenderSettings::skyTop)
            .Field("skyHorizon", &RenderSettings::skyHorizon)
            .Field("skyBottom", &RenderSettings::skyBottom)
            .Field("ambientSky", &RenderSettings::ambientSky)
            .Field("ambientGround", &RenderSettings::ambientGround)
            .Field("sunTint", &RenderSettings::sunTint)
            .Field("rimStrength", &RenderSettings::rimStrength)
            .Field("fog", &RenderSettings::fog)
            .Field("fogStart", &RenderSettings::fogStart)
            .Field("fogEnd", &RenderSettings::fogEnd)
            .Field("shadowDistance", &RenderSettings::shadowDistance)
            .Field("exposure", &RenderSettings::exposure);
    }
};

}  // namespace nb
