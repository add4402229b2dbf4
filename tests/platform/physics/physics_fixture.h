#pragma once
// Small scenes for the physics tests: an engine, helpers that make bodies and shapes, and a
// component that writes down every contact and trigger event it hears.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace nbtest {

constexpr float kStep = 0.02f;  // one fixed step per frame

/// What one contact event said, copied out of the hook (the Collision is only valid in it).
struct Heard {
    std::string what;   // "enter", "trigger-enter", "trigger-stay", "trigger-exit"
    std::string other;  // object name of the other side (collision: the object carrying the other body)
    nb::Collider* thisCollider = nullptr;
    nb::Collider* otherCollider = nullptr;
    nb::Vec3 relativeVelocity{};
    nb::Vec3 normal{};
    std::size_t contacts = 0;
};

class Recorder : public nb::Component {
    NB_COMPONENT(Recorder)
    std::vector<Heard> heard;
    bool destroySelfOnContact = false;
    bool destroyOtherOnContact = false;
    /// Also written here, for objects that are destroyed before the test reads them.
    std::vector<Heard>* sink = nullptr;

    void OnCollisionEnter(const nb::Collision& c) override {
        Heard h{"enter", c.gameObject->name(), nullptr, c.collider, c.relativeVelocity,
                {},      c.contacts.size()};
        if (!c.contacts.empty()) {
            h.thisCollider = c.contacts[0].thisCollider;
            h.otherCollider = c.contacts[0].otherCollider;
            h.normal = c.contacts[0].normal;
        }
        Note(h);
        if (destroySelfOnContact) engine().Destroy(&gameObject());
        if (destroyOtherOnContact) engine().Destroy(c.gameObject);
    }
    void OnTriggerEnter(nb::Collider& other) override {
        Note({"trigger-enter", other.gameObject().name(), nullptr, &other});
    }
    void OnTriggerStay(nb::Collider& other) override {
        Note({"trigger-stay", other.gameObject().name(), nullptr, &other});
    }
    void OnTriggerExit(nb::Collider& other) override {
        Note({"trigger-exit", other.gameObject().name(), nullptr, &other});
    }
    void Note(const Heard& h) {
        heard.push_back(h);
        if (sink) sink->push_back(h);
    }

    int Count(const std::string& what, const std::string& other = "") const {
        int n = 0;
        for (const auto& h : heard)
            if (h.what == what && (other.empty() || h.other == other)) ++n;
        return n;
    }
};

class PhysicsTest : public ::testing::Test {
  protected:
    nb::Engine engine;
    nb::Scene& scene() { return engine.activeScene(); }
    nb::PhysicsWorld& world() { return nb::PhysicsWorld::Of(scene()); }

    nb::GameObject* Object(const std::string& name, nb::Vec3 pos = {}, nb::Transform* parent = nullptr) {
        nb::GameObject* go = scene().CreateObject(name, parent);
        go->transform().SetPosition(pos);
        return go;
    }
    /// A static box (no body).
    nb::BoxCollider* StaticBox(const std::string& name, nb::Vec3 pos, nb::Vec3 size, int layer = 0) {
        nb::GameObject* go = Object(name, pos);
        go->SetLayer(layer);
        auto* box = go->AddComponent<nb::BoxCollider>();
        box->SetSize(size);
        return box;
    }
    /// A dynamic body with a box shape.
    nb::Rigidbody* BoxBody(const std::string& name, nb::Vec3 pos, nb::Vec3 size = {1, 1, 1}, int layer = 0) {
        nb::GameObject* go = Object(name, pos);
        go->SetLayer(layer);
        go->AddComponent<nb::BoxCollider>()->SetSize(size);
        return go->AddComponent<nb::Rigidbody>();
    }
    nb::Rigidbody* SphereBody(const std::string& name, nb::Vec3 pos, float radius = 0.5f) {
        nb::GameObject* go = Object(name, pos);
        go->AddComponent<nb::SphereCollider>()->SetRadius(radius);
        return go->AddComponent<nb::Rigidbody>();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(kStep);
    }
};

}  // namespace nbtest
