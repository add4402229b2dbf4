/*
 * Runs the menu by switching between two panels and keeping the level buttons in step with
 * GameConstants::unlockedLevel. Start restores that number on the first showing, then refreshes
 * the buttons; a video reward raises it, saves it and refreshes them again. Choosing a level only
 * records the level and the scene to open in GameConstants, then hands over to the loading scene,
 * which reads them. The back key goes to an open settings panel first and to the menu panels after
 * that.
 */
#include "frontend/main_menus.h"

#include <algorithm>

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "frontend/rewarded_relay.h"
#include "level/ad_announcements.h"
#include "level/level_progress.h"
#include "level/settings_opener.h"
#include "platform/app/app.h"
#include "platform/app/open_url.h"
#include "platform/core/log.h"
#include "player/hero_controls.h"

namespace {

/// The video unlock is offered up to this level index; the last level is won by play.
constexpr int kHighestVideoOffer = 6;

void SetActive(const nb::Ref<nb::GameObject>& go, bool on) {
    if (nb::GameObject* g = go.Get()) g->SetActive(on);
}

}  // namespace

void MainMenus::Describe(nb::TypeBuilder<MainMenus>& t) {
    t.Field("mainMenu", &MainMenus::mainMenu)
        .Field("levelSelectionMenu", &MainMenus::levelSelectionMenu)
        .Field("rateUsBtn", &MainMenus::rateUsBtn)
        .Field("levels", &MainMenus::levels)
        .Method("PlayGame", &MainMenus::PlayGame)
        .Method("PlayLevel", &MainMenus::PlayLevel)
        .Method("WatchVideoToUnlockNextLevel", &MainMenus::WatchVideoToUnlockNextLevel)
        .Method("MoreGames", &MainMenus::MoreGames)
        .Method("PrivacyPolicy", &MainMenus::PrivacyPolicy)
        .Method("RateUs", &MainMenus::RateUs)
        .Method("ExistGame", &MainMenus::ExistGame)
        .Method("BackKeyPressed", &MainMenus::BackKeyPressed)
        .Method("OpenSettings", &MainMenus::OpenSettings);
}

void MainMenus::Start() {
    // The menu runs at normal speed whatever scale was set before, such as the 0.1 of a guard's
    // capture.
    Time().timeScale = 1;
    SetActive(mainMenu, true);
    nb::AppContext* app = nb::AppContext::Of(engine());
    if (GameConstants::isGamePlayVisited) {
        // The request for the level panel is cleared as it is read, so it holds for one showing
        // and the next one opens on the main panel.
        const bool levelPanel = GameConstants::isLevelSelectionMenu;
        GameConstants::isLevelSelectionMenu = false;
        SetActive(mainMenu, !levelPanel);
        SetActive(levelSelectionMenu, levelPanel);
    } else {
        GameConstants::isGamePlayVisited = true;
        if (app) {
            // Clamped to the levels that exist: a damaged store must not unlock past the last.
            GameConstants::unlockedLevel =
                level_progress::ReadUnlockedLevel(app->prefs(), GameConstants::unlockedLevel);
            // Makes the highest unlocked level the current one, which is what PlayLevel starts for
            // a negative argument.
            GameConstants::currentLevel = GameConstants::unlockedLevel;
        }
        nb::Log::Info("CL:" + std::to_string(GameConstants::unlockedLevel));
        SetActive(mainMenu, true);
        SetActive(levelSelectionMenu, false);
    }
    // Must follow the restore above, because the locks and the video offer are worked out from
    // unlockedLevel.
    RefreshLevelButtons();
    if (app && level_progress::IsRatedUs(app->prefs())) SetActive(rateUsBtn, false);
    if (SoundManager* sound = SoundManager::soundInitializer) sound->PlayMusic(0);
}

void MainMenus::Update() {
    HeroControls controls;
    TouchControlSource(engine(), nullptr, nullptr).Fill(controls, Time().unscaledDeltaTime);
    // An open settings panel takes the back key first.
    if (controls.back.down && !SettingsOpener::Back(engine())) BackKeyPressed();
}

// Finds a part of a level button by index; a negative child gives the button itself. Returns null
// for an unset parent or an index out of range, so callers test the result instead of the layout.
nb::GameObject* MainMenus::LevelChild(int level, int child) const {
    nb::GameObject* parent = levels.Get();
    if (!parent || level < 0 || level >= parent->transform().childCount()) return nullptr;
    nb::Transform* button = parent->transform().GetChild(level);
    if (child < 0) return &button->gameObject();
    if (child >= button->childCount()) return nullptr;
    return &button->GetChild(child)->gameObject();
}

void MainMenus::RefreshLevelButtons() {
    nb::GameObject* parent = levels.Get();
    if (!parent) return;
    const int count = parent->transform().childCount();
    // Last button to open, capped at the buttons present. With 8 buttons and unlockedLevel 3,
    // buttons 0 to 3 lose their lock and button 4 may get the offer. With no buttons this is -1
    // and neither loop runs.
    const int last = std::min(GameConstants::unlockedLevel, count - 1);
    for (int i = 0; i <= last; ++i) {
        if (nb::GameObject* lock = LevelChild(i, 0)) lock->SetActive(false);
        if (nb::GameObject* video = LevelChild(i, 1)) video->SetActive(false);
    }
    AdsManager* ads = AdsManager::Instance();
    const int next = GameConstants::unlockedLevel + 1;
    // The ad check comes last, so the ads manager is asked only when there is a next level to
    // offer. The limit of 6 means level 7 is the highest a video can unlock.
    const bool offer = ads && GameConstants::unlockedLevel <= kHighestVideoOffer && next < count &&
                       ads->CheckNetBRewardedVideoAvailable();
    // Also hides the video button on every later level, so one level at most carries the offer.
    // The locks here are left as they are.
    for (int i = last + 1; i < count; ++i) {
        if (nb::GameObject* video = LevelChild(i, 1)) video->SetActive(offer && i == next);
    }
}

void MainMenus::ClickSound() {
    if (SoundManager* sound = SoundManager::soundInitializer) sound->PlaySound(0);
}

// Steps back one panel: level selection returns to the main panel, and the main panel quits the
// game. The main panel is tested first, so it decides if both are showing.
void MainMenus::BackKeyPressed() {
    ClickSound();
    nb::GameObject* main = mainMenu.Get();
    nb::GameObject* select = levelSelectionMenu.Get();
    if (main && main->activeSelf()) {
        engine().RequestQuit();
    } else if (select && select->activeSelf()) {
        AdAnnouncements::Announce(engine());
        SetActive(mainMenu, true);
        SetActive(levelSelectionMenu, false);
    }
}

void MainMenus::PlayGame() {
    ClickSound();
    SetActive(levelSelectionMenu, true);
    SetActive(mainMenu, false);
}

void MainMenus::PlayLevel(int selectLevel) {
    ClickSound();
    // With unlockedLevel 3, level 3 passes and level 4 is refused. A negative value passes both
    // tests and leaves currentLevel unchanged below.
    if (selectLevel > GameConstants::unlockedLevel || selectLevel >= GameConstants::Total_Levels_In_Game) {
        // A locked level is not played, neither is the level chosen before in its place.
        nb::Log::Info(fmt::format("MainMenus: level {} is locked", selectLevel));
        return;
    }
    if (selectLevel >= 0) GameConstants::currentLevel = selectLevel;
    // Set before the scene change, because Loading takes its target from currentScene when it
    // starts.
    GameConstants::currentScene = GameConstants::GAMEPLAY_SCREEN;
    engine().LoadScene(GameConstants::LOADING_SCREEN);
}

void MainMenus::WatchVideoToUnlockNextLevel() {
    ClickSound();
    if (AdsManager* ads = AdsManager::Instance()) {
        RewardedUnlockRelay& relay = RewardedUnlockRelay::Of(engine());
        // The relay needs its menu before the ad is shown, since the reward comes back through it.
        relay.menu = this;
        ads->ShowNetBRewardedAd(&relay);
    }
}

// At the highest unlock the reward changes nothing. Otherwise the new level is saved at once, and
// the refresh removes its lock and moves the offer on: going from 3 to 4 opens button 4 and may
// offer 5.
void MainMenus::UnlockLevelAfterWatchingVideo() {
    if (GameConstants::unlockedLevel >= level_progress::kHighestUnlock) return;
    ++GameConstants::unlockedLevel;
    if (nb::AppContext* app = nb::AppContext::Of(engine()))
        level_progress::SaveUnlockedLevel(app->prefs(), GameConstants::unlockedLevel);
    RefreshLevelButtons();
}

void MainMenus::OpenLink(const std::string& url) {
    if (nb::AppContext* app = nb::AppContext::Of(engine())) nb::OpenUrl(url, app->settings());
}

void MainMenus::MoreGames() {
    ClickSound();
    OpenLink(GameConstants::More_Game_URL);
}

void MainMenus::PrivacyPolicy() {
    ClickSound();
    OpenLink(GameConstants::Game_PrivacyPolicy_URL);
}

void MainMenus::RateUs() {
    ClickSound();
    // Pressing the button is what counts as rated; the saved mark keeps it hidden at later
    // showings.
    if (nb::AppContext* app = nb::AppContext::Of(engine())) level_progress::SaveRatedUs(app->prefs());
    OpenLink(GameConstants::Rate_Us_URL);
    SetActive(rateUsBtn, false);
}

// Shares the back key's path, so it quits only from the main panel.
void MainMenus::ExistGame() {
    ClickSound();
    BackKeyPressed();
}

void MainMenus::OpenSettings() {
    ClickSound();
    SettingsOpener::Open(engine());
}
