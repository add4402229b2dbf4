#pragma once
// The game as it starts: the real engine over this test's own preferences store and user
// settings folder, headless, driven only through input (touches on widgets, keys).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/game_constants.h"
#include "core/game_constants_reset.h"
#include "core/level_end.h"
#include "frontend/main_menus.h"
#include "game_setup.h"
#include "level/ad_announcements.h"
#include "level/level_progress.h"
#include "platform/app/app.h"
#include "platform/input/input.h"
#include "platform/kits/ads/ad_network_a.h"
#include "platform/kits/ads/ad_network_b.h"
#include "platform/kits/ads/house_ad_card.h"
#include "platform/prefs/temp_dir.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace nb::test {

inline constexpr float kDt = 1.0f / 60.0f;

class FrontendTest : public ::testing::Test {
  protected:
    TempDir dir;
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.Path().c_str()};
    std::unique_ptr<Engine> engine;

    void SetUp() override { ResetGameConstants(); }
    void TearDown() override {
        engine.reset();
        ResetGameConstants();
    }
    std::filesystem::path PrefsPath() const { return dir / "prefs.db"; }
    std::filesystem::path UserSettings() const { return dir.Path() / "nightblade" / "settings.json"; }

    /// A store as an earlier run left it.
    void PrepareStore(int unlocked) {
        Prefs prefs(PrefsPath());
        prefs.SetInt(level_progress::kUnlockedLevel, unlocked);
        prefs.Save();
    }
    /// A fresh run: the engine over this test's store, as the game builds it.
    void Launch() {
        engine.reset();
        ResetGameConstants();
        AppOptions o;
        o.headless = true;
        engine = CreateEngine(o, GameHooksForNightblade(), PrefsPath());
    }
    /// Opens a scene and runs its first frame.
    void Open(const std::string& scene) {
        ASSERT_TRUE(engine->LoadSceneNow(scene)) << scene;
        Frame();
    }

    void Frame() { engine->Frame(kDt); }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) Frame();
    }
    template <typename P>
    bool RunUntil(P pred, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (pred()) return true;
            Frame();
        }
        return pred();
    }
    std::string SceneName() { return engine->activeScene().name(); }
    /// Runs until `scene` is the active scene and its first frame (the Starts) has run.
    bool ArriveIn(const std::string& scene, float seconds = 5) {
        if (!RunUntil([&] { return SceneName() == scene; }, seconds)) return false;
        Frame();
        return true;
    }

    GameObject* Find(std::string_view path) {
        if (GameObject* g = engine->activeScene().FindIncludingInactive(path)) return g;
        return engine->persistentScene().FindIncludingInactive(path);
    }
    bool Shown(std::string_view path) {
        GameObject* g = Find(path);
        return g && g->activeInHierarchy();
    }
    MainMenus* Menu() {
        GameObject* g = Find("Menu");
        return g ? g->GetComponent<MainMenus>() : nullptr;
    }
    GameObject* LevelButton(int i) {
        GameObject* levels = Find("Canvas/LevelSelectionPanel/Levels");
        return levels ? &levels->transform().GetChild(i)->gameObject() : nullptr;
    }
    bool Locked(int i) { return LevelButton(i)->transform().GetChild(0)->gameObject().activeSelf(); }
    bool VideoOffered(int i) { return LevelButton(i)->transform().GetChild(1)->gameObject().activeSelf(); }

    void Key(KeyCode k, bool down) { Input::Of(*engine).Feed(InputEvent::Key(k, down)); }
    void Press(KeyCode k) {
        Key(k, true);
        Frame();
        Key(k, false);
        Frame();
    }
    /// A finger taps a point of the screen.
    void TapAt(Vec2 at) {
        Input::Of(*engine).Feed(InputEvent::Touch(InputEvent::Type::TouchDown, 3, at));
        Frame();
        Input::Of(*engine).Feed(InputEvent::Touch(InputEvent::Type::TouchUp, 3, at));
        Frame();
    }
    /// A finger taps the centre of a widget (laid out by a frame first).
    void Tap(std::string_view path) {
        Frame();
        GameObject* w = Find(path);
        ASSERT_NE(w, nullptr) << path;
        const auto c = w->GetComponent<RectTransform>()->ScreenCorners();
        TapAt((c[0] + c[2]) * 0.5f);
    }
    /// The player closes every ad card on screen with its close button.
    void CloseAdCards() {
        if (AdsManager* ads = AdsManager::Instance()) {
            if (ads->networkA()) {
                if (HouseAdCard* card = ads->networkA()->shownCard()) card->closeButton()->Click();
            }
            if (ads->networkB()) {
                for (HouseAdCard* card : ads->networkB()->shownCards()) card->closeButton()->Click();
            }
        }
        Frame();
        Frame();
    }
    int Announced() {
        auto* a = engine->services().Get<AdAnnouncements>();
        return a ? a->announced : 0;
    }
};

}  // namespace nb::test
