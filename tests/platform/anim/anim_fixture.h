#pragma once
// Small clips and controllers built in code for the animation tests.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/clip_player.h"
#include "platform/core/core.h"

namespace animtest {

/// A clip turning "Bone" a quarter turn about x over its length, with optional root motion
/// (metres forward and degrees of turn per play) and events.
inline std::shared_ptr<nb::AnimationClip> MakeClip(const std::string& name, float length, bool loop,
                                                   std::vector<nb::AnimationEvent> events = {},
                                                   float forward = 0, float yaw = 0) {
    auto c = std::make_shared<nb::AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    nb::TransformCurve curve;
    curve.path = "Bone";
    curve.rotation.keys = {nb::kIdentity, nb::Euler(45, 0, 0), nb::Euler(90, 0, 0)};
    c->curves.push_back(curve);
    if (forward != 0 || yaw != 0) {
        for (int i = 0; i <= 10; ++i) {
            const float f = static_cast<float>(i) / 10.0f;
            c->rootPosition.keys.push_back({0, 0, forward * f});
            c->rootYaw.keys.push_back(yaw * f);
        }
    }
    c->events = std::move(events);
    return c;
}

inline nb::AnimationEvent Event(float time, std::string fn, nb::MethodArg arg = {}) {
    nb::AnimationEvent e;
    e.time = time;
    e.function = std::move(fn);
    e.arg = std::move(arg);
    return e;
}

inline void PutClip(nb::Engine& engine, const std::shared_ptr<nb::AnimationClip>& c) {
    engine.assets().Put<nb::AnimationClip>("test/" + c->name, c);
}

/// Parses a controller whose clips are "test/<name>" clips put in the cache; fails the test
/// on load errors unless `allowErrors`.
inline nb::Asset<nb::AnimatorController> PutController(nb::Engine& engine, const std::string& name,
                                                       const std::string& json, bool allowErrors = false) {
    auto c = nb::AnimatorController::FromJson(
        nlohmann::json::parse(json), name,
        [&engine](const std::string& p) { return engine.assets().Load<nb::AnimationClip>(p); });
    if (!allowErrors) {
        for (const auto& e : c->errors) ADD_FAILURE() << e.Text();
    }
    return engine.assets().Put<nb::AnimatorController>(name, c);
}

/// An object with a child "Bone" and an animator playing `ctl`.
inline nb::Animator* MakeAnimated(nb::Engine& engine, const nb::Asset<nb::AnimatorController>& ctl,
                                  const std::string& name = "Actor") {
    nb::GameObject* go = engine.activeScene().CreateObject(name);
    engine.activeScene().CreateObject("Bone", &go->transform());
    auto* a = go->AddComponent<nb::Animator>();
    a->controller = ctl;
    return a;
}

/// Records the events it is sent.
class EventSink : public nb::Component {
    NB_COMPONENT(EventSink)
  public:
    std::vector<std::string> got;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
    void Start_() { got.push_back("Start"); }
    void Mid() { got.push_back("Mid"); }
    void End() { got.push_back("End"); }
    void TakeInt(int v) { ints.push_back(v); }
    void TakeFloat(float v) { floats.push_back(v); }
    void TakeString(const std::string& v) { strings.push_back(v); }
    int Count(const std::string& s) const { return static_cast<int>(std::count(got.begin(), got.end(), s)); }
    static void Describe(nb::TypeBuilder<EventSink>& t) {
        t.Method("Start", &EventSink::Start_)
            .Method("Mid", &EventSink::Mid)
            .Method("End", &EventSink::End)
            .Method("TakeInt", &EventSink::TakeInt)
            .Method("TakeFloat", &EventSink::TakeFloat)
            .Method("TakeString", &EventSink::TakeString);
    }
};

inline void RunFor(nb::Engine& engine, float seconds, float dt = 1.0f / 60.0f) {
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
}

}  // namespace animtest
