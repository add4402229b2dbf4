/*
 * Component types for the scene loading tests, with their fields and methods registered by name
 * through Describe. Those names are the keys that scene files and SendMessage use, so renaming one
 * breaks the JSON in the tests. One component records calls, the other records its waking.
 */
#pragma once
// Small component classes that exercise every kind of field a scene file can set.
#include "platform/core/core.h"

enum class Mood { Calm, Angry };
template <>
struct nb::EnumNames<Mood> {
    static std::vector<std::pair<std::string_view, Mood>> Get() {
        return {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}};
    }
};

struct Loadout {
    nb::Ref<nb::GameObject> sword;
    int arrows = 0;
    static void Describe(nb::TypeBuilder<Loadout>& t) {
        t.Field("sword", &Loadout::sword).Field("arrows", &Loadout::arrows);
    }
};

class Holder : public nb::Component {
    NB_COMPONENT(Holder)
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    nb::Vec3 offset{};
    nb::Color tint{1, 1, 1, 1};
    nb::LayerMask mask;
    Mood mood = Mood::Calm;
    nb::Wait pause{0};
    nb::Ref<nb::GameObject> target;
    nb::Ref<nb::Transform> anchor;
    // A file gives an object path here, and the reference resolves to the Holder on that object;
    // an object without one is a load error.
    nb::Ref<Holder> peer;
    std::vector<nb::Ref<nb::GameObject>> list;
    Loadout loadout;
    // The two call records are left out of Describe, so they are not among the registered fields.
    int calls = 0;
    int lastArg = 0;

    void Ping() { ++calls; }
    void PingWith(int v) {
        ++calls;
        lastArg = v;
    }
    // The count rises only after the 0.1 s wait, which lets a test tell a started routine from a
    // finished one.
    nb::Routine Later() {
        co_await nb::Wait(0.1f);
        ++calls;
    }

    static void Describe(nb::TypeBuilder<Holder>& t) {
        t.Field("count", &Holder::count)
            .Field("speed", &Holder::speed)
            .Field("flag", &Holder::flag)
            .Field("label", &Holder::label)
            .Field("offset", &Holder::offset)
            .Field("tint", &Holder::tint)
            .Field("mask", &Holder::mask)
            .Field("mood", &Holder::mood)
            .Field("pause", &Holder::pause)
            .Field("target", &Holder::target)
            .Field("anchor", &Holder::anchor)
            .Field("peer", &Holder::peer)
            .Field("list", &Holder::list)
            .Field("loadout", &Holder::loadout)
            .Method("Ping", &Holder::Ping)
            .Method("PingWith", &Holder::PingWith)
            .Method("Later", &Holder::Later);
    }
};

class Waker : public nb::Component {
    NB_COMPONENT(Waker)
    int awakes = 0;
    nb::Vec3 posAtAwake{};
    void Awake() override {
        ++awakes;
        // Keeps the position seen during Awake, which shows whether the pose was set before waking
        // or after.
        posAtAwake = transform().position();
    }
};

inline void RegisterFixtureTypes(nb::Engine& e) {
    e.types().Register<Holder>();
    e.types().Register<Waker>();
}
