/*
 * Fits the action buttons, their pictures and the counter boxes to the hero's drawn weapon, and
 * gives the hero access to the stick, the drag pad and the mini-map. weaponSelected first resets
 * the shared widgets, then applies the button set of the weapon's kind, and last hides what lacks
 * ammunition in the early levels. The small static helpers accept unassigned widgets, so the steps
 * need no checks of their own.
 */
#include "level/hud.h"

#include "core/game_constants.h"
#include "platform/kits/minimap/mini_map.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/kits/touch/touch_stick.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "player/hero_ctrl.h"
#include "player/weapon_kinds.h"

void HUD::Describe(nb::TypeBuilder<HUD>& t) {
    t.Field("currentMeue", &HUD::currentMeue)
        .Field("isLevelFailed", &HUD::isLevelFailed)
        .Field("isLevelCompleted", &HUD::isLevelCompleted)
        .Field("nextLevelBtn", &HUD::nextLevelBtn)
        .Field("objectiveTxt", &HUD::objectiveTxt)
        .Field("mPlayerConroller", &HUD::mPlayerConroller)
        .Field("leftStick", &HUD::leftStick)
        .Field("touchPad", &HUD::touchPad)
        .Field("mMap", &HUD::mMap)
        .Field("selectWeaponBtn", &HUD::selectWeaponBtn)
        .Field("punchBtn", &HUD::punchBtn)
        .Field("kickBtn", &HUD::kickBtn)
        .Field("throwBtn", &HUD::throwBtn)
        .Field("weaponSwitchBtn", &HUD::weaponSwitchBtn)
        .Field("climbBtn", &HUD::climbBtn)
        .Field("healthRefillerBtn", &HUD::healthRefillerBtn)
        .Field("showCamBtn", &HUD::showCamBtn)
        .Field("arrowCounter", &HUD::arrowCounter)
        .Field("surrikenCounter", &HUD::surrikenCounter)
        .Field("cutSceneTxt", &HUD::cutSceneTxt)
        .Field("playerProfile", &HUD::playerProfile)
        .Field("playerHealthBar", &HUD::playerHealthBar)
        .Field("weaponSprites", &HUD::weaponSprites)
        .Field("movesSprites", &HUD::movesSprites)
        .Field("mapCamBtnSprites", &HUD::mapCamBtnSprites)
        .Field("isClimbBtnVisible", &HUD::isClimbBtnVisible)
        .Field("isMapCamVisible", &HUD::isMapCamVisible)
        .Field("isWarnningDisplayed", &HUD::isWarnningDisplayed)
        .Method("weaponSelected", &HUD::weaponSelected)
        .Method("HideControls", &HUD::HideControls);
    DescribeFlow(t);
}

void HUD::SetPicture(const nb::Ref<nb::Button>& button, const std::vector<Sprite>& sprites,
                     std::size_t index) {
    nb::Button* b = button.Get();
    // An empty sprite slot is skipped too, so the button keeps its previous picture instead of
    // going blank.
    if (!b || index >= sprites.size() || !sprites[index]) return;
    if (nb::Image* image = b->image()) image->sprite = sprites[index];
}

void HUD::SetShown(const nb::Ref<nb::Button>& button, bool shown) {
    if (nb::Button* b = button.Get()) b->gameObject().SetActive(shown);
}

bool HUD::IsShown(const nb::Ref<nb::Button>& button) {
    nb::Button* b = button.Get();
    // Reads the button's own flag, not its visibility on screen, so the answer holds even while
    // the whole controls layer is hidden.
    return b && b->gameObject().activeSelf();
}

nb::GameObject* HUD::CounterBox(const nb::Ref<nb::Text>& counter) {
    nb::Text* label = counter.Get();
    if (!label) return nullptr;
    nb::Transform* parent = label->transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

// Widgets that a HUD under construction does not have yet are skipped one by one, so a
// partial canvas still shows the right action buttons; only the player is required.
void HUD::weaponSelected() {
    // Dereferenced without a test, so the player must be assigned before this is called.
    const HeroCtrl& player = *mPlayerConroller;
    nb::GameObject* arrowBox = CounterBox(arrowCounter);
    // Start from a known state: the switch button and arrow box are off and the punch button
    // reacts again, whatever the previous weapon left behind.
    SetShown(weaponSwitchBtn, false);
    if (arrowBox) arrowBox->SetActive(false);
    if (nb::Button* punch = punchBtn.Get()) punch->interactable = true;

    const WeaponKind::Buttons& b = KindOf(player.weaponState).buttons;
    // A kind that does not refresh the buttons keeps the kick, throw and punch buttons as they
    // were; only the reset above and the steps below apply.
    if (b.refreshesButtons) {
        // A negative kickSprite means that the weapon has no kick, so the button is hidden and its
        // picture is left alone.
        SetShown(kickBtn, b.kickSprite >= 0);
        SetShown(throwBtn, b.showsThrow);
        SetShown(punchBtn, true);
        // A negative index turns into a huge size_t here, which SetPicture skips as past the end
        // of the array.
        SetPicture(punchBtn, movesSprites, static_cast<std::size_t>(b.punchSprite));
        if (b.kickSprite >= 0) SetPicture(kickBtn, movesSprites, static_cast<std::size_t>(b.kickSprite));
        SetPicture(selectWeaponBtn, weaponSprites, static_cast<std::size_t>(b.weaponSprite));
        if (arrowBox && b.showsArrowCounter) arrowBox->SetActive(true);
        // An empty quiver hides the shot button only in the first level.
        if (b.showsArrowCounter && player.maxArrowContains <= 0 && GameConstants::currentLevel <= 0)
            SetShown(punchBtn, false);
    }

    // Read before the star check below can hide the button. With no stars in level 1, a shown
    // throw button still turns the star box on and is then hidden itself.
    const bool throwShown = IsShown(throwBtn);
    if (nb::GameObject* starBox = CounterBox(surrikenCounter)) starBox->SetActive(throwShown);
    // Without stars the throw button goes only in the first two levels; the star box stays.
    if (player.maxSurrikenContains <= 0 && GameConstants::currentLevel <= 1) SetShown(throwBtn, false);
    SetShown(selectWeaponBtn, true);
}

// Leaves the counter boxes and the weapon switch button as they are.
void HUD::HideControls() {
    SetShown(selectWeaponBtn, false);
    SetShown(kickBtn, false);
    SetShown(throwBtn, false);
    SetShown(punchBtn, false);
}

// This getter and the two below give null when the widget is unassigned or gone, so callers must
// test the result.
nb::TouchStick* HUD::movementStick() const {
    return leftStick.Get();
}
nb::TouchPad* HUD::cameraPad() const {
    return touchPad.Get();
}
nb::MiniMap* HUD::miniMap() const {
    return mMap.Get();
}
