#pragma once
// Scenery that turns on its own (windmill sails, banners, the menu's lantern): a constant spin
// about a local axis, with an optional bob up and down.
#include "platform/core/core.h"

class Spinner : public nb::Component {
    NB_COMPONENT(Spinner)

    nb::Vec3 axis{0, 1, 0};
    float degreesPerSecond = 45;
    float bobHeight = 0;
    float bobPeriod = 2;

    void Start() override;
    void Update() override;

    static void Describe(nb::TypeBuilder<Spinner>& t) {
        t.Field("axis", &Spinner::axis)
            .Field("degreesPerSecond", &Spinner::degreesPerSecond)
            .Field("bobHeight", &Spinner::bobHeight)
            .Field("bobPeriod", &Spinner::bobPeriod);
    }

  private:
    nb::Vec3 restPosition_{};
    float phase_ = 0;
};
