#pragma once
// A walled 40 x 40 m arena with a baked navigation mesh, the hero (driven only by the touch
// stick), the HUD and the sound manager, plus whatever guards and way points a test adds as
// scene-file objects. Frames run at a fixed 1/60 s step.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "enemies/enemy_ai.h"
#include "platform/app/app.h"
#include "platform/prefs/temp_dir.h"
#include "player/hero_ctrl.h"

class HUD;

class GuardArena {
  public:
    static constexpr float kDt = 1.0f / 60.0f;

    /// Builds the arena with `extra` objects (scene-file JSON) and runs its first frame. The
    /// hero starts at `heroAt` facing +z; `withHero` false leaves him (and the HUD) out.
    explicit GuardArena(const nlohmann::json& extra, nb::Vec3 heroAt = {0, 0, 0}, bool withHero = true);
    ~GuardArena();
    GuardArena(const GuardArena&) = delete;
    GuardArena& operator=(const GuardArena&) = delete;

    nb::Engine& engine() { return *engine_; }
    HeroCtrl* hero() const { return hero_; }
    /// The guard on the object of that name.
    EnemyAI& Guard(const std::string& name) const;

    /// Runs frames for `seconds` of real time with the stick held at `stick` (x right, y
    /// forward; zero releases it); `each` runs after every frame and may end the run early by
    /// returning false.
    void Play(float seconds, nb::Vec2 stick = {0, 0}, const std::function<bool()>& each = {});
    /// Runs until `done` holds or `seconds` pass; true if it held.
    bool RunUntil(float seconds, const std::function<bool()>& done);

    static nlohmann::json GuardObject(const std::string& prefab, const std::string& name, nb::Vec3 at,
                                      const nlohmann::json& fields = nlohmann::json::object());
    static nlohmann::json Point(const std::string& name, nb::Vec3 at);

  private:
    /// Holds the saved-progress file; removed with it after the engine has closed it.
    nb::test::TempDir dir_;
    std::unique_ptr<nb::Engine> engine_;
    HeroCtrl* hero_ = nullptr;
    HUD* hud_ = nullptr;
    bool stickDown_ = false;
};

/// Horizontal distance between two points.
float Flat(nb::Vec3 a, nb::Vec3 b);
