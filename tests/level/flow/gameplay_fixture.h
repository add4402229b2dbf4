#pragma once
// The real game-play scene, headless, started the way `nightblade --level N` starts it, and
// driven only through input: touches on the HUD's widgets and the desktop keys that drive the
// same touch controls. Each test gets its own preferences file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ads/ads_manager.h"
#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "core/game_constants_reset.h"
#include "game_setup.h"
#include "level/hud.h"
#include "level/level_loader.h"
#include "platform/input/input.h"
#include "platform/kits/ads/ad_network_a.h"
#include "platform/kits/ads/ad_network_b.h"
#include "platform/kits/ads/house_ad_card.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "player/hero_ctrl.h"

namespace nb::test {

inline constexpr float kDt = 1.0f / 60.0f;

class GamePlayTest : public ::testing::Test {
  protected:
    static inline int counter = 0;
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("nb-level-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::unique_ptr<Engine> engine;
    HUD* hud = nullptr;
    HeroCtrl* hero = nullptr;
    LevelLoader* loader = nullptr;

    void SetUp() override {
        ResetGameConstants();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        engine.reset();
        ResetGameConstants();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path PrefsPath() const { return dir / "prefs.db"; }

    /// Builds the engine over this test's store without opening a scene.
    void MakeEngine() {
        AppOptions o;
        o.headless = true;
        engine = CreateEngine(o, GameHooksForNightblade(), PrefsPath());
    }
    /// Starts as `nightblade --level N` (or `--dungeon K` when `dungeon` >= 0) would.
    void Start(int level, int dungeon = -1) {
        MakeEngine();
        AppOptions o;
        o.level = dungeon >= 0 ? -1 : level;
        o.dungeon = dungeon;
        ASSERT_EQ(DirectStartScene(o, *AppContext::Of(*engine)), "GamePlay");
        ASSERT_TRUE(engine->LoadSceneNow("GamePlay"));
        Bind();
    }
    /// Takes the cut scenes out before the first frame, for tests of play itself: the hero has
    /// control from the start, as once the cut scenes are over.
    void WithoutCutScenes() {
        if (GameObject* c = engine->Find("CutSceneController")) c->SetActive(false);
    }
    /// Finds the scene's HUD, hero and loader again (after a scene change).
    void Bind() {
        GameObject* h = engine->FindWithTag("HUD");
        GameObject* p = engine->FindWithTag("Player");
        GameObject* l = engine->Find("LevelLoader");
        hud = h ? h->GetComponent<HUD>() : nullptr;
        hero = p ? p->GetComponent<HeroCtrl>() : nullptr;
        loader = l ? l->GetComponent<LevelLoader>() : nullptr;
    }

    void Frame() { engine->Frame(kDt); }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) Frame();
    }
    /// Runs until `pred` holds or `seconds` of real frames passed; whether it held.
    template <typename P>
    bool RunUntil(P pred, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (pred()) return true;
            Frame();
        }
        return pred();
    }
    std::string SceneName() { return engine->activeScene().name(); }

    void Key(KeyCode k, bool down) { Input::Of(*engine).Feed(InputEvent::Key(k, down)); }
    /// One press of a key: down for a frame, then up.
    void Press(KeyCode k) {
        Key(k, true);
        Frame();
        Key(k, false);
        Frame();
    }
    GameObject* Widget(std::string_view path) {
        Transform* t = hud->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    /// The player closes the ad cards an announced moment put over the game.
    void CloseAdCards() {
        AdsManager* ads = AdsManager::Instance();
        if (!ads) return;
        if (ads->networkA()) {
            if (HouseAdCard* card = ads->networkA()->shownCard()) card->closeButton()->Click();
        }
        if (ads->networkB()) {
            for (HouseAdCard* card : ads->networkB()->shownCards()) card->closeButton()->Click();
        }
    }
    /// A finger taps the centre of a HUD widget (after closing any ad card over it).
    void Tap(std::string_view path) {
        CloseAdCards();
        Frame();  // lays out what the last frame showed
        GameObject* w = Widget(path);
        ASSERT_NE(w, nullptr) << path;
        const auto c = w->GetComponent<RectTransform>()->ScreenCorners();
        const Vec2 at = (c[0] + c[2]) * 0.5f;
        Input::Of(*engine).Feed(InputEvent::Touch(InputEvent::Type::TouchDown, 7, at));
        Frame();
        Input::Of(*engine).Feed(InputEvent::Touch(InputEvent::Type::TouchUp, 7, at));
        Frame();
    }
    bool DialogShown(HUD::GP_Menus m) {
        Transform* layer = hud->transform().GetChild(1);
        Transform* d = layer->GetChild(static_cast<int>(m));
        return layer->gameObject().activeSelf() && d && d->gameObject().activeSelf();
    }
    bool ControlsShown() { return hud->transform().GetChild(0)->gameObject().activeSelf(); }
    Rigidbody& Body() { return *hero->GetComponent<Rigidbody>(); }
    SoundManager& Sound() { return *SoundManager::soundInitializer; }
    bool MusicIs(const SoundManager::Clip& clip) { return Sound().MusicAudioSource->clip == clip; }
};

}  // namespace nb::test
