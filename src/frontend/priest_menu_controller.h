#pragma once
// The staged scene behind the menu's panels: the priest walks up to the ninja, the menu's
// background changes as he nears him, he stops and prays, and two blessing effects appear on
// the ninja one after the other.
#include <vector>

#include "frontend/main_menus.h"
#include "platform/anim/clip_player.h"
#include "platform/core/core.h"

class PriestMenuController : public nb::Component {
    NB_COMPONENT(PriestMenuController)

  public:
    /// The spot the priest walks to.
    nb::Ref<nb::GameObject> target;
    /// Walking speed, metres per second.
    float speed = 1.2f;
    /// The menu; child 8 of its object holds the two backgrounds.
    nb::Ref<MainMenus> mMainMenu;
    /// The blessing effects on the ninja, shown in order.
    std::vector<nb::Ref<nb::GameObject>> animations;
    nb::ClipPlayer* mAnimat = nullptr;
    bool isStopWalking = false;
    bool isBGVisible = false;

    void Start() override;
    void Update() override;
    nb::Routine StartPriestingOnNinja();

    static void Describe(nb::TypeBuilder<PriestMenuController>& t) {
        t.Field("target", &PriestMenuController::target)
            .Field("speed", &PriestMenuController::speed)
            .Field("mMainMenu", &PriestMenuController::mMainMenu)
            .Field("animations", &PriestMenuController::animations);
    }

  private:
    void SwitchBackground();
    void ShowEffect(std::size_t i);
};
