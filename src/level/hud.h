#pragma once
// The in-level user interface of the game-play scene, on the canvas object tagged "HUD". Its
// direct children are addressed by position: 0 the controls layer (movement stick, camera
// pad, action buttons, counters, mini-map), 1 the dialog layer (one child per GP_Menus
// value), 2 the message layer (typed captions and warnings).
//
// This file holds the widgets the hero and his camera use: the stick and the drag pad they
// take at set-up, the mini-map the hero makes his own, and the weapon and action buttons
// whose pictures follow the drawn weapon. The level flow, the dialogs and the status
// refresh build on the same fields.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/render/texture.h"
#include "player/hero_hud.h"

class HeroCtrl;
class SoundManager;

namespace nb {
class Button;
class Prefs;
class MiniMap;
class Slider;
class Text;
class TouchPad;
class TouchStick;
}  // namespace nb

class HUD : public nb::Component, public HeroHud {
    NB_COMPONENT(HUD)

    /// The in-level dialogs; a value is also that dialog's index in the dialog layer.
    enum class GP_Menus : int {
        GamePlayHUD = -1,
        LevelCompleted = 0,
        LevelFaided = 1,
        LevelPaused = 2,
        LevelObjective = 3,
        RateUs = 4,
        Challenge = 8,
    };

    using Sprite = nb::Asset<nb::Texture>;

    // ---- Level flow ---------------------------------------------------------------------------
    /// The dialog the HUD considers open; GamePlayHUD while playing.
    GP_Menus currentMeue = GP_Menus::LevelObjective;
    bool isLevelFailed = false;
    bool isLevelCompleted = false;
    nb::Ref<nb::Button> nextLevelBtn;
    nb::Ref<nb::Text> objectiveTxt;
    /// The player's controller (assigned in the scene, or by setPlayerController).
    nb::Ref<HeroCtrl> mPlayerConroller;
    /// Movement stick and camera drag pad, read by the hero and his camera at their set-up.
    nb::Ref<nb::TouchStick> leftStick;
    nb::Ref<nb::TouchPad> touchPad;
    /// The mini-map; the hero makes himself its target at set-up.
    nb::Ref<nb::MiniMap> mMap;

    // ---- Weapons, items and player status -------------------------------------------------------
    nb::Ref<nb::Button> selectWeaponBtn;
    nb::Ref<nb::Button> punchBtn;
    nb::Ref<nb::Button> kickBtn;
    nb::Ref<nb::Button> throwBtn;
    nb::Ref<nb::Button> weaponSwitchBtn;
    nb::Ref<nb::Button> climbBtn;
    nb::Ref<nb::Button> healthRefillerBtn;
    nb::Ref<nb::Button> showCamBtn;
    /// Arrow count; its parent object is the arrow counter box.
    nb::Ref<nb::Text> arrowCounter;
    /// Throwing-star count; its parent object is the star counter box.
    nb::Ref<nb::Text> surrikenCounter;
    /// The message layer's label.
    nb::Ref<nb::Text> cutSceneTxt;
    /// The player's status panel; its child 1 holds the health bar.
    nb::Ref<nb::GameObject> playerProfile;
    nb::Ref<nb::Slider> playerHealthBar;
    /// 0 no weapon, 1 sword, 2 bow.
    std::vector<Sprite> weaponSprites;
    /// 0 punch with the sword, 1 kick with the sword, 2 punch with the bow, 3 kick unarmed,
    /// 4 punch unarmed.
    std::vector<Sprite> movesSprites;
    /// 0 map view on, 1 map view off.
    std::vector<Sprite> mapCamBtnSprites;
    bool isClimbBtnVisible = false;
    bool isMapCamVisible = true;
    bool isWarnningDisplayed = false;

    // ---- What the hero asks of the HUD (HeroHud) ------------------------------------------------
    nb::TouchStick* movementStick() const override;
    nb::TouchPad* cameraPad() const override;
    nb::MiniMap* miniMap() const override;
    /// Shows the action buttons and pictures that fit the player's drawn weapon; the player
    /// controller calls it after each weapon change.
    void weaponSelected() override;
    /// Hides the weapon selection and action buttons (weaponSelected shows them again).
    void HideControls() override;
    /// Types the first warning of the level into the message layer (hud_widgets.cpp); later
    /// ones are ignored.
    void showWarnningForUser(const std::string& message) override;
    void setClimbBtnVisible(bool visible) override { isClimbBtnVisible = visible; }

    // ---- Level flow: start, per-frame polling, dialogs, leaving (hud_flow.cpp) -------------------
    /// False where the HUD serves a scene without a level (the training yard, widget tests):
    /// the state polling and the back key then stay idle. The game-play scene sets it.
    bool runLevelFlow = true;

    void Start() override;
    /// The back key (once per press).
    void Update() override;
    /// After all per-frame work: widget refresh, then the game-state polling.
    void LateUpdate() override;
    /// The app leaving the screen pauses a level in play (the pause dialog is what the player
    /// finds on return) and saves progress; coming back changes nothing.
    void OnApplicationPause(bool paused) override;

    void PauseLevel();
    void ResumeLevel();
    /// Hides the dialog layer's children 0 to 7 (the challenge offer is not among them).
    void HideAllDialogs();
    void LevelObjective();
    void HideLevelObjective();
    void RestartLevel();
    void NextLevel();
    void LevelSelection();
    void Home();
    void AcceptChallenge();
    void RejectChallenge();
    void ShowRateUs();
    void HideRateUs();
    void RateUs();
    /// Ends the level's camera cut scene through the cut-scene camera's own component.
    void SkikCutScene();
    /// What the back key does in the current game state.
    void Back();
    /// Opens the player's settings panel (the pause dialog's settings button).
    void OpenSettings();
    /// The process-wide sound manager, or nullptr before one exists.
    SoundManager* getSoundManager();

    /// Story level after which the completion dialog offers dungeon challenge `k` (1, 4, 7).
    static int ChallengeStoryLevel(int dungeon);
    /// The dungeon challenge offered after story level `level`, or -1.
    static int ChallengeAfterLevel(int level);

    // ---- Player status widgets (hud_widgets.cpp) -------------------------------------------------
    /// Health bar size and counter boxes for the player as he starts the level.
    void setPlayerStatus();
    /// For scenes that do not assign mPlayerConroller: takes the controller on `pPlayer`.
    void setPlayerController(nb::GameObject* pPlayer);
    void showWeaponSwitchButton();
    void HideWeaponSwitchButton();
    void showHealPackButton();
    /// Calms the health-pack button after 3 s: its attention animation off, scale back to 1.
    nb::Routine ResetButtonAnimation(nb::Ref<nb::Button> pBtn);
    void UseHealthPack();
    nb::Routine StartTextAnimation(std::string str);
    /// Toggles the map-view state and the map-view button's picture.
    void changeMapCameraStatus();
    nb::Routine HideMap(float delay);
    nb::Routine HideMapCamFromHUD();

    static void Describe(nb::TypeBuilder<HUD>& t);

  private:
    // Level flow helpers (hud_flow.cpp).
    static void DescribeFlow(nb::TypeBuilder<HUD>& t);
    nb::GameObject* Layer(int index) const;
    nb::GameObject* Dialog(int index) const;
    bool IsDialogActive(int index) const;
    void ShowDialog(int index, bool shown);
    void LevelFailed();
    void LevelComplete();
    nb::Routine showLevelEndDelay();
    /// Freezes or releases the hero's body; releasing gives back the flag it had when frozen.
    void FreezePlayerBody();
    void ReleasePlayerBody();
    void LeaveThroughLoading();
    void Announce();
    nb::Prefs* Preferences();
    bool bodyFrozen_ = false;
    bool bodyWasKinematic_ = false;
    /// The music playing when the pause dialog opened (-1: none).
    int musicBeforePause_ = -1;
    /// A leaving operation has asked for the loading scene; later ones are ignored.
    bool leaving_ = false;

    // Widget helpers (hud_widgets.cpp).
    void RefreshWidgets();

    /// The top row's controls step down below a banner on the screen's top edge and back up
    /// when it goes (hud_banner_inset.cpp). Positions are written only when the banner changes.
    void KeepBelowTopBanner();
    float topBannerInset_ = 0;
    std::vector<std::pair<nb::Ref<nb::GameObject>, float>> topRow_;
    /// The dialogs' backdrops cover the screen's insets too (hud_backdrops.cpp); written only
    /// when the insets in canvas units change.
    void StretchBackdropsOverInsets();
    nb::ScreenInsets backdropInsets_;

    /// Sets a button's picture; an unassigned button, a picture index past the end of its
    /// array or a button without an image is skipped.
    static void SetPicture(const nb::Ref<nb::Button>& button, const std::vector<Sprite>& sprites,
                           std::size_t index);
    static void SetShown(const nb::Ref<nb::Button>& button, bool shown);
    static bool IsShown(const nb::Ref<nb::Button>& button);
    /// The box around a counter label (the label's parent object), or nullptr.
    static nb::GameObject* CounterBox(const nb::Ref<nb::Text>& counter);
};

template <>
struct nb::EnumNames<HUD::GP_Menus> {
    static std::vector<std::pair<std::string_view, HUD::GP_Menus>> Get() {
        return {{"GamePlayHUD", HUD::GP_Menus::GamePlayHUD},
                {"LevelCompleted", HUD::GP_Menus::LevelCompleted},
                {"LevelFaided", HUD::GP_Menus::LevelFaided},
                {"LevelPaused", HUD::GP_Menus::LevelPaused},
                {"LevelObjective", HUD::GP_Menus::LevelObjective},
                {"RateUs", HUD::GP_Menus::RateUs},
                {"Challenge", HUD::GP_Menus::Challenge}};
    }
};
