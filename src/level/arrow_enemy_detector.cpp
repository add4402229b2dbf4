/*
 * Colours its own mesh from trigger events of colliders tagged "Enemy"; other colliders change
 * nothing. No count of those inside is kept: the latest event decides the colour, and stay events
 * restore green after one of several leaves.
 */
#include "level/arrow_enemy_detector.h"

#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

void ArrowEnemyDetector::OnTriggerEnter(nb::Collider& other) {
    if (other.gameObject().CompareTag("Enemy")) Paint(green);
}

void ArrowEnemyDetector::OnTriggerStay(nb::Collider& other) {
    if (other.gameObject().CompareTag("Enemy")) Paint(green);
}

void ArrowEnemyDetector::OnTriggerExit(nb::Collider& other) {
    if (other.gameObject().CompareTag("Enemy")) Paint(red);
}

void ArrowEnemyDetector::Paint(const nb::Color& colour) {
    auto* mesh = GetComponent<nb::MeshRenderer>();
    if (!mesh) {
        if (!warned_) nb::Log::Warning(DescribeComponent(*this) + ": no mesh of its own to colour");
        // Stay events can repeat for as long as a collider is inside, so the warning is logged
        // once.
        warned_ = true;
        return;
    }
    mesh->material.color = colour;
}

void ArrowEnemyDetector::Describe(nb::TypeBuilder<ArrowEnemyDetector>& t) {
    t.Field("green", &ArrowEnemyDetector::green).Field("red", &ArrowEnemyDetector::red);
}
