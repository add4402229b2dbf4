#pragma once
// Makes a weapon trail's length pulse: it shrinks from its scene length by 0.05 s every 0.1 s
// down to about 0.1 s, then keeps swinging between about 0.1 and 0.15 s, so a swing leaves a
// lively ribbon rather than a fixed band.
#include "platform/core/core.h"

namespace nb {
class TrailRenderer;
}

class TrailEffectManager : public nb::Component {
    NB_COMPONENT(TrailEffectManager)

    /// The trail on the same object (found at set-up).
    nb::Ref<nb::TrailRenderer> trailRender;
    bool isMoveUp = false;

    void Start() override;
    /// Starts the next pulse step.
    void showTrailEffect();
    nb::Routine showTrailBack();
    nb::Routine showTrailNext();

    static void Describe(nb::TypeBuilder<TrailEffectManager>& t);
};
