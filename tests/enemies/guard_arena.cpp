/*
 * Runs guards in a small scene written as JSON, in the object format of the game's scene files, on
 * a headless engine. The constructor assembles the object list, registers it as a scene, loads it
 * and steps one frame; the other members work on what was loaded. Play turns a stick vector into
 * touch events on the HUD's left stick, and RunUntil is Play with the stick released and a stop
 * condition. Whether the finger is down carries over between Play calls.
 */
#include "guard_arena.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "game_setup.h"
#include "level/hud.h"
#include "platform/assets/scene_file.h"
#include "platform/input/input.h"
#include "platform/kits/touch/touch_stick.h"
#include "platform/ui/rect_transform.h"

namespace {

// A unit box collider scaled by `size`, so `size` is the full extent and `at` the centre: the
// floor, 1 m high at y -0.5, has its top at y 0.
nlohmann::json Box(const std::string& name, nb::Vec3 at, nb::Vec3 size) {
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"scale", {size.x, size.y, size.z}},
            {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}}}};
}

}  // namespace

float Flat(nb::Vec3 a, nb::Vec3 b) {
    return glm::length(nb::Vec2(a.x - b.x, a.z - b.z));
}

nlohmann::json GuardArena::GuardObject(const std::string& prefab, const std::string& name, nb::Vec3 at,
                                       const nlohmann::json& fields) {
    return {{"prefab", "prefabs/" + prefab},
            {"name", name},
            {"position", {at.x, at.y, at.z}},
            {"override", {{"EnemyAI", fields}}}};
}

nlohmann::json GuardArena::Point(const std::string& name, nb::Vec3 at) {
    return {{"name", name}, {"position", {at.x, at.y, at.z}}};
}

GuardArena::GuardArena(const nlohmann::json& extra, nb::Vec3 heroAt, bool withHero) {
    // Statics outlive an engine, so they are set before it exists; otherwise a game that ended in
    // an earlier test would carry into this one.
    GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    GameConstants::EnemyDiedCounter = 0;
    GameConstants::isTrackedByEnemy = false;
    GameConstants::isShieldVisible = false;
    nb::AppOptions options;
    options.headless = true;
    engine_ = nb::CreateEngine(options, GameHooksForNightblade(), dir_ / "prefs.db");

    nlohmann::json surface = {
        {"type", "NavMeshSurface"},
        {"bakeOnStart", true},
        {"settings", {{"agentRadius", 0.35}, {"agentHeight", 1.8}, {"cellSize", 0.2}, {"maxAgents", 64}}}};
    nlohmann::json walls = nlohmann::json::array();
    walls.push_back(Box("Floor", {0, -0.5f, 0}, {40, 1, 40}));
    walls.push_back(Box("WallN", {0, 1.5f, 20}, {40, 3, 0.5f}));
    walls.push_back(Box("WallS", {0, 1.5f, -20}, {40, 3, 0.5f}));
    walls.push_back(Box("WallE", {20, 1.5f, 0}, {0.5f, 3, 40}));
    walls.push_back(Box("WallW", {-20, 1.5f, 0}, {0.5f, 3, 40}));
    // A wall across the east half, 8 m long, with open ends.
    walls.push_back(Box("Screen", {10, 1.5f, 10}, {8, 3, 0.5f}));
    nlohmann::json arena = {
        {"name", "Arena"}, {"components", nlohmann::json::array({surface})}, {"children", walls}};
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back(arena);
    objects.push_back({{"prefab", "prefabs/SoundManager"}});
    if (withHero) {
        objects.push_back(
            {{"prefab", "prefabs/Hero"}, {"name", "Hero"}, {"position", {heroAt.x, heroAt.y, heroAt.z}}});
        objects.push_back({{"name", "MainCamera"},
                           {"tag", "MainCamera"},
                           {"position", {heroAt.x, heroAt.y + 2.2f, heroAt.z - 4.5f}},
                           {"components", {{{"type", "Camera"}, {"fieldOfView", 70}}}}});
        objects.push_back({{"prefab", "prefabs/HUD"},
                           {"name", "HUD"},
                           {"override", {{"HUD", {{"mPlayerConroller", "Hero"}}}}}});
    }
    for (const auto& o : extra) objects.push_back(o);
    const nlohmann::json doc = {{"objects", objects}};
    // The builder keeps its own copy of `doc`, so it does not depend on the constructor's locals.
    // An empty string means success; an exception comes back as its text.
    engine_->RegisterScene("GuardArena", [doc](nb::Scene& s) -> std::string {
        try {
            nb::BuildFromJson(doc, s, "scenes/GuardArena.json");
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    });
    // Fatal gtest assertions cannot be used in a constructor, so a failed load throws before the
    // lookups below run.
    if (!engine_->LoadSceneNow("GuardArena")) throw std::runtime_error("the arena did not load");
    if (withHero) {
        hero_ = engine_->FindWithTag("Player")->GetComponent<HeroCtrl>();
        hud_ = engine_->FindWithTag("HUD")->GetComponent<HUD>();
    }
    engine_->Frame(kDt);
}

GuardArena::~GuardArena() {
    GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    GameConstants::isShieldVisible = false;
    engine_.reset();
}

EnemyAI& GuardArena::Guard(const std::string& name) const {
    nb::GameObject* go = engine_->Find(name);
    if (!go || !go->GetComponent<EnemyAI>()) throw std::runtime_error("no guard " + name);
    return *go->GetComponent<EnemyAI>();
}

void GuardArena::Play(float seconds, nb::Vec2 stick, const std::function<bool()>& each) {
    using T = nb::InputEvent::Type;
    constexpr int kFinger = 1;
    nb::Input& input = nb::Input::Of(*engine_);
    nb::Vec2 centre{0, 0};
    float radius = 0;
    if (hud_) {
        // Opposite corners average to the centre, and half the width is the reach: edges at x 100
        // and 300 give a radius of 100, and a stick of length 1 puts the finger on the rim.
        const auto corners = hud_->leftStick->GetComponent<nb::RectTransform>()->ScreenCorners();
        centre = (corners[0] + corners[2]) * 0.5f;
        radius = (corners[1].x - corners[0].x) * 0.5f;
    }
    const bool hold = hud_ && glm::length(stick) > 0;
    const int frames = static_cast<int>(seconds / kDt + 0.5f);
    for (int f = 0; f < frames; ++f) {
        // The first frame of a hold just presses at the centre; the deflection follows from the
        // second frame on.
        if (hold && !stickDown_) {
            input.Feed(nb::InputEvent::Touch(T::TouchDown, kFinger, centre));
            stickDown_ = true;
        } else if (hold) {
            input.Feed(nb::InputEvent::Touch(T::TouchMove, kFinger, centre + stick * radius));
        } else if (stickDown_) {
            // Reached on the first frame of a later Play with a zero stick, as the end of a Play
            // does not lift the finger.
            input.Feed(nb::InputEvent::Touch(T::TouchUp, kFinger, centre));
            stickDown_ = false;
        }
        engine_->Frame(kDt);
        if (each && !each()) break;
    }
}

// The condition is tested after each frame, not before the first, so a time of zero returns false
// without calling it.
bool GuardArena::RunUntil(float seconds, const std::function<bool()>& done) {
    bool held = false;
    Play(seconds, {0, 0}, [&] {
        held = done();
        return !held;
    });
    return held;
}
