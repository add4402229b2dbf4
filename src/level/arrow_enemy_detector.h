#pragma once
// An aim marker: its mesh turns green while a guard stands inside its trigger volume and red
// when one leaves (the next physics step turns it green again if another is still inside).
#include "platform/core/core.h"

class ArrowEnemyDetector : public nb::Component {
    NB_COMPONENT(ArrowEnemyDetector)

    nb::Color green{0, 1, 0, 1};
    nb::Color red{1, 0, 0, 1};

    void OnTriggerEnter(nb::Collider& other) override;
    void OnTriggerStay(nb::Collider& other) override;
    void OnTriggerExit(nb::Collider& other) override;

    static void Describe(nb::TypeBuilder<ArrowEnemyDetector>& t);

  private:
    void Paint(const nb::Color& colour);
    bool warned_ = false;
};
