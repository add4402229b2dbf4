/*
 * Sets up what the front end needs before its scenes run: the component classes scene files may
 * name, an ads manager and a settings panel that outlive scene changes, and the saved volumes.
 * Other code reaches the panel only through two callbacks stored in the SettingsOpener service. A
 * missing prefab is logged and start-up goes on without that part.
 */
#include "frontend/frontend_setup.h"

#include "ads/ads_manager.h"
#include "audio/sound_manager.h"
#include "frontend/game_splash.h"
#include "frontend/loading.h"
#include "frontend/main_menus.h"
#include "frontend/priest_menu_controller.h"
#include "frontend/settings_panel.h"
#include "level/settings_opener.h"
#include "platform/app/app.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/core/log.h"

void RegisterFrontendTypes(nb::TypeRegistry& registry) {
    registry.Register<GameSplash>();
    registry.Register<Loading>();
    registry.Register<MainMenus>();
    registry.Register<PriestMenuController>();
    registry.Register<SettingsPanel>();
}

namespace {

/// The one settings panel, on its own canvas above every scene's, kept across scene changes
/// and reached by the menu and the pause dialog through the SettingsOpener.
void SetUpSettingsPanel(nb::Engine& engine) {
    nb::GameObject* prefab = nb::PrefabLibrary::Of(engine).Get("prefabs/SettingsPanel");
    nb::GameObject* canvas = prefab ? nb::Instantiate(*prefab) : nullptr;
    if (!canvas || canvas->transform().childCount() == 0) {
        nb::Log::Error("Nightblade: no prefabs/SettingsPanel; the game runs without its settings panel");
        return;
    }
    // The whole canvas is kept, since the panel is its child 0 and would go with it.
    engine.DontDestroyOnLoad(canvas);
    nb::Ref<SettingsPanel> panel(canvas->transform().GetChild(0)->gameObject().GetComponent<SettingsPanel>());
    SettingsOpener* opener = engine.services().Get<SettingsOpener>();
    if (!opener) opener = &engine.services().Emplace<SettingsOpener>();
    // The callback holds a Ref and looks the panel up at each call, so it does nothing once the
    // panel is gone.
    opener->open = [panel] {
        if (SettingsPanel* p = panel.Get()) p->Open();
    };
    // Returns true when the panel used up the back key. While the panel is capturing, it stays
    // open but the key still counts as used, so the caller must not act on it too.
    opener->back = [panel] {
        SettingsPanel* p = panel.Get();
        if (!p || !p->gameObject().activeSelf()) return false;
        if (!p->Capturing()) p->Close();
        return true;
    };
}

}  // namespace

void SetUpFrontend(nb::Engine& engine, nb::AppContext& context) {
    if (!AdsManager::Instance()) {
        if (nb::GameObject* prefab = nb::PrefabLibrary::Of(engine).Get("prefabs/AdsManager")) {
            if (nb::GameObject* ads = nb::Instantiate(*prefab)) engine.DontDestroyOnLoad(ads);
        } else {
            nb::Log::Error("Nightblade: no prefabs/AdsManager; the game runs without ads");
        }
    }
    SetUpSettingsPanel(engine);
    // Volumes reach only a sound manager that already exists; a setting never saved counts as full
    // volume, 1.0.
    if (SoundManager* sound = SoundManager::soundInitializer) {
        const nb::Settings& s = context.settings();
        sound->SetPlayerVolumes(s.GetFloat("audio.musicVolume", 1.0f),
                                s.GetFloat("audio.effectsVolume", 1.0f));
    }
}
