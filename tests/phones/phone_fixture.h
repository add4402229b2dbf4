#pragma once
// The whole game started headless as the binary starts it, with an offscreen GL window (so
// that SDL's event queue is live and tests can push real SDL events), in the yard or in a
// level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <SDL.h>

#include "core/game_constants.h"
#include "game_setup.h"
#include "platform/app/app.h"
#include "platform/app/app_lifecycle.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"

namespace nb::test {

inline constexpr float kPhoneDt = 1.0f / 60.0f;

/// One run of the game: "GamePlay" with level `level`, or a named scene.
class PhoneRun {
  public:
    PhoneRun()
        : prefs_(std::filesystem::temp_directory_path() /
                 ("phones-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".db")) {}
    ~PhoneRun() {
        engine.reset();
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::currentScene = GameConstants::MAIN_SCREEN;
        GameConstants::isGamePlayVisited = false;
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs_.string() + s);
    }
    PhoneRun(const PhoneRun&) = delete;
    PhoneRun& operator=(const PhoneRun&) = delete;

    /// Builds the engine and GL; false (with the reason in `why`) when no context could be made.
    bool Start(const std::string& scene, int level, int w, int h,
               RendererDesc desc = {.drawOnlyCaptures = true}) {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::unlockedLevel = 0;
        AppOptions o;
        o.headless = true;
        o.level = level;
        engine = CreateEngine(o, GameHooksForNightblade(), prefs_);
        PinSoftwareGlDriver();
        renderer = CreateHeadlessGraphics(*engine, w, h, desc);
        if (!renderer) return false;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // nothing left over from an earlier run
        AppLifecycle::Of(*engine);
        const std::string start = level >= 0 ? DirectStartScene(o, *AppContext::Of(*engine)) : scene;
        return engine->LoadSceneNow(start);
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kPhoneDt + 0.5f); ++i) engine->Frame(kPhoneDt);
    }
    void Frame() { engine->Frame(kPhoneDt); }
    const std::filesystem::path& prefsPath() const { return prefs_; }

    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;

  private:
    static inline int counter_ = 0;
    std::filesystem::path prefs_;
};

/// Pushes one SDL event into the real queue (the window reads it on the next frame).
inline void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

inline void PushType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    Push(e);
}

}  // namespace nb::test

#include "core/level_end.h"
#include "level/hud.h"
#include "platform/audio/audio_system.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/rect_transform.h"

namespace nb::test {

/// Level 0 in the game-play scene with its HUD, driven through SDL's own queue.
class PhoneLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!run.Start("", 0, 640, 360)) GTEST_SKIP() << "no offscreen GL context";
        hud = run.engine->FindWithTag("HUD")->GetComponent<HUD>();
        ASSERT_NE(hud, nullptr);
        run.Run(0.5f);
        ASSERT_EQ(GameConstants::currentGameState, GameConstants::GameState::GamePlay);
    }

    bool DialogShown(HUD::GP_Menus m) {
        Transform* layer = hud->transform().GetChild(1);
        Transform* d = layer->GetChild(static_cast<int>(m));
        return layer->gameObject().activeSelf() && d && d->gameObject().activeSelf();
    }
    bool ControlsShown() { return hud->transform().GetChild(0)->gameObject().activeSelf(); }
    bool Muted() { return AudioSystem::Of(*run.engine).device().mute(); }
    AppLifecycle& Life() { return AppLifecycle::Of(*run.engine); }
    /// What a second reader finds in the store on disk (-1: nothing).
    int StoredUnlock() {
        Prefs disk(run.prefsPath());
        return disk.GetInt("unlockedLevel_ep", -1);
    }
    /// Frames until `done` holds, at most `seconds`.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kPhoneDt); ++i) {
            if (done()) return true;
            run.Frame();
        }
        return done();
    }
    /// One press and release of a key as SDL delivers it.
    void PressKey(SDL_Scancode code) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = code;
            e.key.keysym.sym = SDL_GetKeyFromScancode(code);
            Push(e);
            run.Frame();
        }
    }

    PhoneRun run;
    HUD* hud = nullptr;
};

}  // namespace nb::test
