// The HUD's level flow: level start, the per-frame game-state polling that turns requests
// into the end, pause and objective sequences, the back key, and the operations that leave
// a level through the loading scene.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "level/ad_announcements.h"
#include "level/hud.h"
#include "level/level_progress.h"
#include "level/settings_opener.h"
#include "platform/app/app.h"
#include "platform/app/open_url.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "player/hero_controls.h"
#include "player/hero_ctrl.h"

namespace {

using GS = GameConstants::GameState;

constexpr int kControlsLayer = 0;
constexpr int kDialogLayer = 1;
constexpr int kLastHiddenDialog = 7;
/// Story levels after which the dungeon challenges 0, 1 and 2 are offered.
constexpr std::array<int, 3> kChallengeLevels{1, 4, 7};

int Index(HUD::GP_Menus m) {
    return static_cast<int>(m);
}

}  // namespace

// The service is created on the first announcement, so the count is kept even while no ad hook has
// been set.
void AdAnnouncements::Announce(nb::Engine& engine) {
    AdAnnouncements* ads = engine.services().Get<AdAnnouncements>();
    if (!ads) ads = &engine.services().Emplace<AdAnnouncements>();
    ++ads->announced;
    if (ads->showInterstitialAdsInCounter) ads->showInterstitialAdsInCounter();
}

// Operations are found by these strings, the way SkikCutScene finds BackToPlay, so a changed name
// must be changed wherever it is used as text.
void HUD::DescribeFlow(nb::TypeBuilder<HUD>& t) {
    t.Field("runLevelFlow", &HUD::runLevelFlow)
        .Method("PauseLevel", &HUD::PauseLevel)
        .Method("ResumeLevel", &HUD::ResumeLevel)
        .Method("HideAllDialogs", &HUD::HideAllDialogs)
        .Method("LevelObjective", &HUD::LevelObjective)
        .Method("HideLevelObjective", &HUD::HideLevelObjective)
        .Method("RestartLevel", &HUD::RestartLevel)
        .Method("NextLevel", &HUD::NextLevel)
        .Method("LevelSelection", &HUD::LevelSelection)
        .Method("Home", &HUD::Home)
        .Method("AcceptChallenge", &HUD::AcceptChallenge)
        .Method("RejectChallenge", &HUD::RejectChallenge)
        .Method("ShowRateUs", &HUD::ShowRateUs)
        .Method("HideRateUs", &HUD::HideRateUs)
        .Method("RateUs", &HUD::RateUs)
        .Method("SkikCutScene", &HUD::SkikCutScene)
        .Method("Back", &HUD::Back)
        .Method("OpenSettings", &HUD::OpenSettings)
        .Method("setPlayerController", &HUD::setPlayerController)
        .Method("showWeaponSwitchButton", &HUD::showWeaponSwitchButton)
        .Method("HideWeaponSwitchButton", &HUD::HideWeaponSwitchButton)
        .Method("showHealPackButton", &HUD::showHealPackButton)
        .Method("UseHealthPack", &HUD::UseHealthPack)
        .Method("showWarnningForUser", &HUD::showWarnningForUser)
        .Method("changeMapCameraStatus", &HUD::changeMapCameraStatus)
        .Method("HideMap", &HUD::HideMap)
        .Method("HideMapCamFromHUD", &HUD::HideMapCamFromHUD);
}

// Out-of-range numbers are clamped to the nearest challenge: -1 gives story level 1, and 5 gives
// story level 7.
int HUD::ChallengeStoryLevel(int dungeon) {
    return kChallengeLevels[static_cast<std::size_t>(std::clamp(dungeon, 0, 2))];
}

// The reverse of ChallengeStoryLevel: level 4 sits at position 1 and gives 1, while level 5 is not
// in the table and gives -1.
int HUD::ChallengeAfterLevel(int level) {
    const auto it = std::find(kChallengeLevels.begin(), kChallengeLevels.end(), level);
    return it == kChallengeLevels.end() ? -1 : static_cast<int>(it - kChallengeLevels.begin());
}

// ---- layout ------------------------------------------------------------------------------------

nb::GameObject* HUD::Layer(int index) const {
    nb::Transform* t = transform().GetChild(index);
    return t ? &t->gameObject() : nullptr;
}

// The index test lets GamePlayHUD (-1) pass through as "no dialog", so callers can hand over any
// GP_Menus value without checking it first.
nb::GameObject* HUD::Dialog(int index) const {
    nb::GameObject* layer = Layer(kDialogLayer);
    nb::Transform* t = layer && index >= 0 ? layer->transform().GetChild(index) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// A dialog that does not exist counts as closed, so LateUpdate still starts its sequence.
bool HUD::IsDialogActive(int index) const {
    const nb::GameObject* d = Dialog(index);
    return d && d->activeSelf();
}

void HUD::ShowDialog(int index, bool shown) {
    if (nb::GameObject* d = Dialog(index)) d->SetActive(shown);
}

SoundManager* HUD::getSoundManager() {
    return SoundManager::soundInitializer;
}

// Null when the engine has no app context; callers test for it and carry on without stored
// progress.
nb::Prefs* HUD::Preferences() {
    nb::AppContext* app = nb::AppContext::Of(engine());
    return app ? &app->prefs() : nullptr;
}

void HUD::Announce() {
    AdAnnouncements::Announce(engine());
}

// ---- level start and polling ---------------------------------------------------------------------

void HUD::Start() {
    // The game state and the counters are shared and outlive a level, so each start has to clear
    // what the last one left behind.
    GameConstants::currentGameState = GS::GamePlay;
    GameConstants::isShieldVisible = false;
    // Leaving a level during its slow-motion end, before showLevelEndDelay restores the speed,
    // would otherwise carry half speed into this one.
    Time().timeScale = 1;
    currentMeue = GP_Menus::LevelObjective;
    isLevelFailed = isLevelCompleted = false;
    GameConstants::EnemyDiedByArrowCounter = 0;
    GameConstants::EnemyDiedCounter = 0;
    GameConstants::EnemyDiedBySurrikenCounter = 0;
    GameConstants::CivillionDiedCounter = 0;
    GameConstants::isTrackedByEnemy = false;
    setPlayerStatus();
}

void HUD::Update() {
    if (!runLevelFlow) return;
    // The back key arrives in the same control struct the hero reads, from the touch kit.
    HeroControls controls;
    TouchControlSource(engine(), nullptr, nullptr).Fill(controls, Time().unscaledDeltaTime);
    // An open settings panel takes the back key first (it closes, the game stays paused).
    if (controls.back.down && !SettingsOpener::Back(engine())) Back();
}

void HUD::OpenSettings() {
    SettingsOpener::Open(engine());
}

void HUD::LateUpdate() {
    // These three steps come before the runLevelFlow test, so a scene without a level still gets
    // its layout and widgets refreshed.
    KeepBelowTopBanner();
    StretchBackdropsOverInsets();
    RefreshWidgets();
    if (!runLevelFlow) return;
    const GS state = GameConstants::currentGameState;
    // The first end state wins: once a sequence has started the state stays where it put it.
    if (isLevelFailed || isLevelCompleted) {
        // Other code may still write the shared state during the ending. If the hero falls after
        // the level was completed, a LevelFailed written then is put back to LevelCompleted here.
        GameConstants::currentGameState = isLevelCompleted ? GS::LevelCompleted : GS::LevelFailed;
        return;
    }
    if (state == GS::LevelFailed && !IsDialogActive(Index(GP_Menus::LevelFaided))) {
        // Set before the sequence starts, because the dialog tested above opens only after a
        // delay; until then this flag is what keeps the next frame from starting the sequence
        // again.
        isLevelFailed = true;
        FreezePlayerBody();
        if (HeroCtrl* hero = mPlayerConroller.Get()) hero->SetEnabled(false);
        LevelFailed();
    } else if (state == GS::LevelCompleted && !IsDialogActive(Index(GP_Menus::LevelCompleted))) {
        isLevelCompleted = true;
        FreezePlayerBody();
        if (HeroCtrl* hero = mPlayerConroller.Get()) hero->SetEnabled(false);
        LevelComplete();
    } else if (state == GS::LevelObjective && !IsDialogActive(Index(GP_Menus::LevelObjective))) {
        LevelObjective();
    }
}

void HUD::OnApplicationPause(bool paused) {
    if (!paused || !runLevelFlow) return;
    // An ending level keeps its sequence: pausing would overwrite the end state it polls.
    if (GameConstants::currentGameState == GS::GamePlay && !isLevelFailed && !isLevelCompleted && !leaving_)
        PauseLevel();
    // Saved whichever state the level is in, so an ending or already paused level keeps its
    // progress too.
    if (nb::Prefs* prefs = Preferences())
        if (!level_progress::SaveUnlockedLevel(*prefs, GameConstants::unlockedLevel))
            nb::Log::Warning("HUD: progress could not be saved on leaving the screen");
}

// ---- level end ------------------------------------------------------------------------------------

void HUD::LevelFailed() {
    Announce();
    Time().timeScale = 0.5f;
    if (nb::GameObject* controls = Layer(kControlsLayer)) controls->SetActive(false);
    GameConstants::currentGameState = GS::LevelFailed;
    // showLevelEndDelay reads this after its wait to choose the dialog and the music, so it must
    // be set before the routine starts.
    currentMeue = GP_Menus::LevelFaided;
    StartRoutine("showLevelEndDelay", showLevelEndDelay());
}

void HUD::LevelComplete() {
    Announce();
    Time().timeScale = 0.5f;
    // A dungeon challenge unlocks nothing: AcceptChallenge has set currentLevel to 0, which says
    // nothing about story progress.
    if (!GameConstants::isDungeonModeActivated) {
        const int level = GameConstants::currentLevel;
        // Levels count from 0, so with a total of 10, level 9 is the last one (9 + 1 >= 10) and
        // has no next level to offer.
        if (level + 1 >= GameConstants::Total_Levels_In_Game) {
            if (nb::Button* next = nextLevelBtn.Get()) next->interactable = false;
        } else if (level >= GameConstants::unlockedLevel) {
            // Only the furthest level moves progress on. With level 5 unlocked, finishing level 5
            // unlocks 6, while replaying level 2 leaves it at 5. The value is raised in memory
            // first, so it holds for this run even when the save fails.
            GameConstants::unlockedLevel = level + 1;
            nb::Prefs* prefs = Preferences();
            if (!prefs || !level_progress::SaveUnlockedLevel(*prefs, GameConstants::unlockedLevel))
                nb::Log::Warning(fmt::format(
                    "HUD: level {} is unlocked for this run only; the progress store cannot be written",
                    GameConstants::unlockedLevel));
        }
    }
    if (nb::GameObject* controls = Layer(kControlsLayer)) controls->SetActive(false);
    GameConstants::currentGameState = GS::LevelCompleted;
    currentMeue = GP_Menus::LevelCompleted;
    StartRoutine("showLevelEndDelay", showLevelEndDelay());
}

// The shared tail of both endings: it waits in slow motion, swaps whatever dialog is open for the
// one in currentMeue and restores normal speed.
nb::Routine HUD::showLevelEndDelay() {
    co_await nb::Wait(1.0f);
    if (nb::GameObject* dialogs = Layer(kDialogLayer)) dialogs->SetActive(true);
    // Clears dialogs opened earlier, so the end dialog does not share the layer with them.
    HideAllDialogs();
    ShowDialog(Index(currentMeue), true);
    Time().timeScale = 1;
    SoundManager* sound = getSoundManager();
    if (currentMeue == GP_Menus::LevelCompleted) {
        if (sound) sound->PlayMusic(3);
        const int level = GameConstants::currentLevel;
        const nb::Prefs* prefs = Preferences();
        // Level 0 is excluded explicitly, since 0 % 2 is also 0. Without a progress store the
        // player counts as not having rated. Levels can get both offers: 4 is even and also a
        // challenge level, so both dialogs open over the completion dialog.
        if (level >= 1 && level % 2 == 0 && !(prefs && level_progress::IsRatedUs(*prefs))) ShowRateUs();
        // The challenge dialog has no opener of its own: the story levels it belongs to offer it.
        if (!GameConstants::isDungeonModeActivated && ChallengeAfterLevel(level) >= 0)
            ShowDialog(Index(GP_Menus::Challenge), true);
    } else if (currentMeue == GP_Menus::LevelFaided) {
        if (sound) sound->PlayMusic(2);
    }
    co_await nb::Wait(0.5f);
}

// ---- pause, objective, back key ---------------------------------------------------------------------

void HUD::FreezePlayerBody() {
    nb::Rigidbody* body = mPlayerConroller ? mPlayerConroller->GetComponent<nb::Rigidbody>() : nullptr;
    if (!body) return;
    // Only the first freeze records the flag. A second one, as when a level ends while the body is
    // already frozen, would read the true set by the first, and the release would leave the hero
    // kinematic.
    if (!bodyFrozen_) bodyWasKinematic_ = body->isKinematic();
    bodyFrozen_ = true;
    body->SetIsKinematic(true);
}

// Without a freeze before it, the body simply becomes non-kinematic, whatever bodyWasKinematic_
// still holds. Closing the objective can take this path, because LevelObjective does not freeze
// the body.
void HUD::ReleasePlayerBody() {
    nb::Rigidbody* body = mPlayerConroller ? mPlayerConroller->GetComponent<nb::Rigidbody>() : nullptr;
    if (!body) return;
    // A hero paused mid-climb hangs on: he gets back the flag he had, not a falling body.
    body->SetIsKinematic(bodyFrozen_ && bodyWasKinematic_);
    bodyFrozen_ = false;
}

// The time scale is left alone: a pause is made of the shared state, the frozen body and the
// hidden controls. LateUpdate has no branch for LevelPaused, so the state stays until ResumeLevel
// or a leaving operation changes it.
void HUD::PauseLevel() {
    Announce();
    if (SoundManager* sound = getSoundManager()) {
        sound->PlaySound(0);
        // Must be read before the pause music starts, or it would record the pause music and
        // ResumeLevel could not tell an intro from play.
        musicBeforePause_ = sound->CurrentMusic();
        sound->PlayMusic(4);
    }
    if (nb::GameObject* controls = Layer(kControlsLayer)) controls->SetActive(false);
    GameConstants::currentGameState = GS::LevelPaused;
    currentMeue = GP_Menus::LevelPaused;
    FreezePlayerBody();
    if (nb::GameObject* dialogs = Layer(kDialogLayer)) dialogs->SetActive(true);
    ShowDialog(Index(GP_Menus::LevelPaused), true);
}

// Closes both the pause dialog and, through HideLevelObjective, the objective.
void HUD::ResumeLevel() {
    if (SoundManager* sound = getSoundManager()) {
        sound->PlaySound(0);
        // A pause during the intro goes back to the intro's music (5); anything else resumes
        // into the game-play music, as closing the objective does.
        constexpr int kCutSceneMusic = 5;
        // The currentMeue test matters because musicBeforePause_ keeps its value after a pause;
        // closing an objective must not act on that old value.
        const bool intro = currentMeue == GP_Menus::LevelPaused && musicBeforePause_ == kCutSceneMusic;
        sound->PlayMusic(intro ? kCutSceneMusic : 1);
    }
    HideAllDialogs();
    if (nb::GameObject* dialogs = Layer(kDialogLayer)) dialogs->SetActive(false);
    ShowDialog(Index(currentMeue), false);
    GameConstants::currentGameState = GS::GamePlay;
    // Changed only after the music choice and the hiding above, which both still read the dialog
    // being closed.
    currentMeue = GP_Menus::GamePlayHUD;
    if (nb::GameObject* controls = Layer(kControlsLayer)) controls->SetActive(true);
    ReleasePlayerBody();
}

// Places without a dialog are skipped by ShowDialog, so the layer need not be filled.
void HUD::HideAllDialogs() {
    for (int i = 0; i <= kLastHiddenDialog; ++i) ShowDialog(i, false);
}

// Reached from LateUpdate when the shared state asks for the objective. Once the dialog is active
// that test fails, so it is not reopened every frame.
void HUD::LevelObjective() {
    if (SoundManager* sound = getSoundManager()) sound->PlayMusic(4);
    if (nb::GameObject* controls = Layer(kControlsLayer)) controls->SetActive(false);
    GameConstants::currentGameState = GS::LevelObjective;
    currentMeue = GP_Menus::LevelObjective;
    if (nb::Text* label = objectiveTxt.Get()) {
        const auto& dungeon = GameConstants::dungeonTxts;
        const auto& story = GameConstants::objectiveTexts;
        // Both indexes are checked against their tables below; a level without a text gets an
        // empty label, not a read past the end.
        const int d = GameConstants::currentDungeonLevel, l = GameConstants::currentLevel;
        if (GameConstants::isDungeonModeActivated)
            label->text =
                d >= 0 && d < static_cast<int>(dungeon.size()) ? dungeon[static_cast<std::size_t>(d)] : "";
        else
            label->text =
                l >= 0 && l < static_cast<int>(story.size()) ? story[static_cast<std::size_t>(l)] : "";
    }
    if (nb::GameObject* dialogs = Layer(kDialogLayer)) dialogs->SetActive(true);
    ShowDialog(Index(GP_Menus::LevelObjective), true);
}

void HUD::HideLevelObjective() {
    ResumeLevel();
    // This toggles the map view and does not set it, so it must run once for each closing; a
    // second call would flip the view back.
    changeMapCameraStatus();
}

// In the end states the key goes home even while showLevelEndDelay is still waiting to open its
// dialog.
void HUD::Back() {
    switch (GameConstants::currentGameState) {
        case GS::LevelObjective:
            HideLevelObjective();
            break;
        case GS::LevelFailed:
        case GS::LevelCompleted:
            Home();
            break;
        case GS::LevelPaused:
            ResumeLevel();
            break;
        case GS::GamePlay:
            PauseLevel();
            break;
    }
}

// ---- leaving the level --------------------------------------------------------------------------------

void HUD::LeaveThroughLoading() {
    // Callers store the destination in currentScene before coming here, since only the loading
    // scene is requested. The flag also keeps OnApplicationPause from pausing a level that is
    // being left.
    if (leaving_) return;
    leaving_ = true;
    engine().LoadSceneAsync(GameConstants::LOADING_SCREEN);
}

void HUD::RestartLevel() {
    // A restart from a challenge returns to the story level that offered it: challenge 1 leads
    // back to level 4.
    if (GameConstants::isDungeonModeActivated) {
        GameConstants::isDungeonModeActivated = false;
        GameConstants::currentLevel = ChallengeStoryLevel(GameConstants::currentDungeonLevel);
    }
    GameConstants::currentScene = GameConstants::GAMEPLAY_SCREEN;
    LeaveThroughLoading();
}

void HUD::NextLevel() {
    // currentLevel was zeroed when the challenge was accepted, so the story position is rebuilt
    // first. After challenge 1 it becomes 4, and the step below makes it 5.
    if (GameConstants::isDungeonModeActivated) {
        GameConstants::isDungeonModeActivated = false;
        GameConstants::currentLevel = ChallengeStoryLevel(GameConstants::currentDungeonLevel);
    }
    // There is no upper limit here; this relies on LevelComplete having disabled the next button
    // on the last story level.
    GameConstants::currentLevel += 1;
    GameConstants::currentScene = GameConstants::GAMEPLAY_SCREEN;
    LeaveThroughLoading();
}

void HUD::LevelSelection() {
    GameConstants::isDungeonModeActivated = false;
    GameConstants::currentScene = GameConstants::MAIN_SCREEN;
    LeaveThroughLoading();
}

void HUD::Home() {
    GameConstants::isDungeonModeActivated = false;
    GameConstants::isLevelSelectionMenu = true;
    GameConstants::currentScene = GameConstants::MAIN_SCREEN;
    LeaveThroughLoading();
}

void HUD::AcceptChallenge() {
    if (SoundManager* sound = getSoundManager()) sound->PlaySound(0);
    GameConstants::isDungeonModeActivated = true;
    // Must come before currentLevel is cleared, as the challenge is derived from it: level 7 gives
    // challenge 2. After a level that offers none, currentDungeonLevel keeps its value.
    if (const int k = ChallengeAfterLevel(GameConstants::currentLevel); k >= 0)
        GameConstants::currentDungeonLevel = k;
    GameConstants::currentLevel = 0;
    GameConstants::currentScene = GameConstants::GAMEPLAY_SCREEN;
    LeaveThroughLoading();
}

void HUD::RejectChallenge() {
    if (SoundManager* sound = getSoundManager()) sound->PlaySound(0);
    // Hidden by its own index, since HideAllDialogs stops at 7 and the challenge offer is 8.
    ShowDialog(Index(GP_Menus::Challenge), false);
}

void HUD::ShowRateUs() {
    ShowDialog(Index(GP_Menus::RateUs), true);
}

// Nothing is stored, so the offer can return after a later even level.
void HUD::HideRateUs() {
    if (SoundManager* sound = getSoundManager()) sound->PlaySound(0);
    ShowDialog(Index(GP_Menus::RateUs), false);
}

void HUD::RateUs() {
    if (SoundManager* sound = getSoundManager()) sound->PlaySound(0);
    // Recorded before the link is opened, so the answer counts whatever happens in the browser or
    // store.
    if (nb::Prefs* prefs = Preferences()) level_progress::SaveRatedUs(*prefs);
    if (nb::AppContext* app = nb::AppContext::Of(engine()))
        nb::OpenUrl(GameConstants::Rate_Us_URL, app->settings());
}

void HUD::SkikCutScene() {
    if (SoundManager* sound = getSoundManager()) sound->PlaySound(0);
    nb::GameObject* camera = engine().FindWithTag("CutSceneCamera");
    // A level without the camera has no scene to end; the button has still clicked.
    if (!camera) return;
    // The cut-scene text component lives in a module above this one: reach it by name.
    for (const auto& c : camera->components())
        if (const nb::MethodInfo* m = c->type().FindMethod("BackToPlay")) m->invoke(*c, {});
}
