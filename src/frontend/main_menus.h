#pragma once
// The main menu scene: the main panel (play, rate us, more games, privacy policy, exit) and
// the level-selection panel with one button per story level. The first showing in a run
// restores the saved progress; every showing unlocks the level buttons up to the highest
// unlocked level, offers to unlock the next one by watching a rewarded video, and plays the
// menu music. Choosing a level goes to the game-play scene through "Loading".
#include "ads/ads_manager.h"
#include "platform/core/core.h"

class MainMenus : public nb::Component, public RewardedVideoReceiver {
    NB_COMPONENT(MainMenus)

  public:
    nb::Ref<nb::GameObject> mainMenu;
    nb::Ref<nb::GameObject> levelSelectionMenu;
    nb::Ref<nb::GameObject> rateUsBtn;
    /// Parent of the level buttons: child i is level i, its child 0 the lock overlay and its
    /// child 1 the watch-video-to-unlock button.
    nb::Ref<nb::GameObject> levels;

    void Start() override;
    void Update() override;

    void PlayGame();
    /// Starts level `selectLevel` if it is unlocked; a negative value starts the current level.
    void PlayLevel(int selectLevel);
    void WatchVideoToUnlockNextLevel();
    void MoreGames();
    void PrivacyPolicy();
    void RateUs();
    void ExistGame();
    void BackKeyPressed();
    /// Opens the player's settings panel over the menu.
    void OpenSettings();
    /// The reward of a finished rewarded video (through RewardedUnlockRelay): the next level.
    void UnlockLevelAfterWatchingVideo() override;

    static void Describe(nb::TypeBuilder<MainMenus>& t);

  private:
    void ClickSound();
    /// Hides the locks up to the unlocked level and offers the video unlock for the next one.
    void RefreshLevelButtons();
    nb::GameObject* LevelChild(int level, int child) const;
    void OpenLink(const std::string& url);
};
