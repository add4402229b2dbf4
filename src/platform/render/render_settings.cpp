/*
 * Builds the final look of a scene in two layers. PresetLook starts from the day defaults and
 * overwrites what a time of day changes; Look then lays the component's set fields over that
 * result. Nothing is cached, so a changed field counts at the next call.
 */
#include "platform/render/render_settings.h"

namespace nb {

RenderLook PresetLook(SkyPreset preset) {
    RenderLook l;
    switch (preset) {
        case SkyPreset::Day:
            // Day needs no assignments, since RenderLook's member defaults are the day look.
            break;
        case SkyPreset::Dusk:
            l.skyTop = {0.22f, 0.26f, 0.48f, 1};
            l.skyHorizon = {0.92f, 0.58f, 0.38f, 1};
            l.skyBottom = {0.30f, 0.24f, 0.24f, 1};
            l.ambientSky = {0.38f, 0.34f, 0.46f, 1};
            l.ambientGround = {0.26f, 0.18f, 0.16f, 1};
            l.sunTint = {1.0f, 0.62f, 0.36f, 1};
            l.rimStrength = 0.35f;
            l.fogStart = 25;
            l.fogEnd = 130;
            break;
        case SkyPreset::Night:
            l.skyTop = {0.02f, 0.03f, 0.09f, 1};
            l.skyHorizon = {0.10f, 0.13f, 0.22f, 1};
            l.skyBottom = {0.04f, 0.04f, 0.06f, 1};
            l.ambientSky = {0.16f, 0.20f, 0.32f, 1};
            l.ambientGround = {0.07f, 0.07f, 0.10f, 1};
            l.sunTint = {0.38f, 0.46f, 0.70f, 1};
            l.rimStrength = 0.4f;
            l.fogStart = 15;
            l.fogEnd = 90;
            l.exposure = 1.0f;
            break;
    }
    return l;
}

RenderLook RenderSettings::Look() const {
    RenderLook l = PresetLook(preset);
    // The test asks whether a value is present, not whether it is nonzero: fog set to false or
    // fogStart set to 0 still replaces the preset, while an unset field leaves it alone.
    const auto apply = [](auto& dst, const auto& src) {
        if (src) dst = *src;
    };
    apply(l.skyTop, skyTop);
    apply(l.skyHorizon, skyHorizon);
    apply(l.skyBottom, skyBottom);
    apply(l.ambientSky, ambientSky);
    apply(l.ambientGround, ambientGround);
    apply(l.sunTint, sunTint);
    apply(l.rimStrength, rimStrength);
    apply(l.fog, fog);
    apply(l.fogStart, fogStart);
    apply(l.fogEnd, fogEnd);
    apply(l.shadowDistance, shadowDistance);
    apply(l.exposure, exposure);
    return l;
}

}  // namespace nb
