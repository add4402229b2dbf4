// The HUD's play-time status widgets: climb button, counters and health bar refreshed every
// frame, the health pack, the weapon switch button, typed warnings and the map-view button.
#include "audio/sound_manager.h"
#include "level/hud.h"
#include "level/play_time.h"
#include "platform/anim/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "player/hero_ctrl.h"

namespace {

// Child index under the HUD object. Showing and hiding the message both look the layer up by it,
// so reordering the HUD's children breaks both.
constexpr int kMessageLayer = 2;

}  // namespace

void HUD::RefreshWidgets() {
    const HeroCtrl* player = mPlayerConroller.Get();
    if (!player) return;
    SetShown(climbBtn, isClimbBtnVisible);
    if (nb::Text* stars = surrikenCounter.Get()) stars->text = std::to_string(player->maxSurrikenContains);
    if (nb::Text* arrows = arrowCounter.Get()) arrows->text = std::to_string(player->maxArrowContains);
    if (nb::Slider* bar = playerHealthBar.Get()) bar->value = static_cast<float>(player->currentHealth);
}

// Rebinds the health bar from child 1 of the profile, trying that object first and then its
// descendants. Without a profile the earlier bar stays bound.
void HUD::setPlayerStatus() {
    const HeroCtrl* player = mPlayerConroller.Get();
    if (!player) return;
    if (nb::GameObject* profile = playerProfile.Get()) {
        nb::Transform* holder = profile->transform().GetChild(1);
        nb::Slider* bar = holder ? holder->gameObject().GetComponent<nb::Slider>() : nullptr;
        if (!bar && holder) bar = holder->gameObject().GetComponentInChildren<nb::Slider>(true);
        playerHealthBar = bar;
    }
    if (nb::Slider* bar = playerHealthBar.Get()) {
        // The range comes from the current health, so the bar starts full: health 80 gives 80 of
        // 80.
        bar->maxValue = static_cast<float>(player->currentHealth);
        bar->value = static_cast<float>(player->currentHealth);
    }
    // Zero arrows hide only the counter's box, while zero stars hide the throw button too. Nothing
    // here shows them again on a later call.
    if (player->maxArrowContains <= 0)
        if (nb::GameObject* box = CounterBox(arrowCounter)) box->SetActive(false);
    if (player->maxSurrikenContains <= 0) {
        if (nb::GameObject* box = CounterBox(surrikenCounter)) box->SetActive(false);
        SetShown(throwBtn, false);
    }
}

void HUD::setPlayerController(nb::GameObject* pPlayer) {
    // Must be set before setPlayerStatus reads it. A null player clears it, and the widgets then
    // keep their last state.
    mPlayerConroller = pPlayer ? pPlayer->GetComponent<HeroCtrl>() : nullptr;
    setPlayerStatus();
}

void HUD::showWeaponSwitchButton() {
    SetShown(weaponSwitchBtn, true);
}

void HUD::HideWeaponSwitchButton() {
    SetShown(weaponSwitchBtn, false);
}

void HUD::showHealPackButton() {
    SetShown(healthRefillerBtn, true);
    StartRoutine(ResetButtonAnimation(healthRefillerBtn));
}

nb::Routine HUD::ResetButtonAnimation(nb::Ref<nb::Button> pBtn) {
    co_await play_time::Wait(Time(), 3.0f);
    // Resolved only after the wait, because the button may be destroyed during those 3 seconds.
    nb::Button* button = pBtn.Get();
    if (!button) co_return;
    if (nb::Animator* attention = button->gameObject().GetComponent<nb::Animator>())
        attention->SetEnabled(false);
    button->transform().SetLocalScale(nb::Vec3(1, 1, 1));
}

void HUD::UseHealthPack() {
    SetShown(healthRefillerBtn, false);
    if (HeroCtrl* player = mPlayerConroller.Get()) player->currentHealth = player->totalHealth;
}

void HUD::showWarnningForUser(const std::string& message) {
    // Calls made while the flag is set are dropped, not queued.
    if (isWarnningDisplayed) return;
    isWarnningDisplayed = true;
    nb::Transform* layer = transform().GetChild(kMessageLayer);
    if (!layer) return;
    if (nb::Transform* skip = layer->GetChild(1)) skip->gameObject().SetActive(false);
    layer->gameObject().SetActive(true);
    StartRoutine(StartTextAnimation(message));
}

// Takes the text by value because the routine outlives the caller's string. The waits add up to 1
// + 0.1 per char + 1.25 seconds, so 20 chars take about 4.25.
nb::Routine HUD::StartTextAnimation(std::string str) {
    if (nb::Text* label = cutSceneTxt.Get()) label->text.clear();
    co_await play_time::Wait(Time(), 1.0f);
    for (char ch : str) {
        if (SoundManager* sound = getSoundManager()) sound->PlaySound(16);
        if (nb::Text* label = cutSceneTxt.Get()) label->text.push_back(ch);
        co_await play_time::Wait(Time(), 0.1f);
    }
    co_await play_time::Wait(Time(), 1.25f);
    if (nb::Transform* layer = transform().GetChild(kMessageLayer)) layer->gameObject().SetActive(false);
    if (nb::Text* label = cutSceneTxt.Get()) label->text.clear();
}

void HUD::changeMapCameraStatus() {
    if (SoundManager* sound = getSoundManager()) sound->PlaySound(0);
    const bool wasVisible = isMapCamVisible;
    isMapCamVisible = !wasVisible;
    // The picture follows the state before the flip: closing the map picks sprite 1, opening it
    // picks sprite 0.
    SetPicture(showCamBtn, mapCamBtnSprites, wasVisible ? 1 : 0);
}

nb::Routine HUD::HideMap(float delay) {
    co_await play_time::Wait(Time(), delay);
    // Tested after the delay, since changeMapCameraStatus is a toggle and would reopen a map
    // closed in the meantime.
    if (isMapCamVisible) changeMapCameraStatus();
}

nb::Routine HUD::HideMapCamFromHUD() {
    co_await play_time::Wait(Time(), 4.0f);
    SetShown(showCamBtn, true);
}
