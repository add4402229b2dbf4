/*
 * Moves the object towards its target a step each frame, swaps the background once on the way,
 * then stops for good and starts the timed effects.
 */
#include "frontend/priest_menu_controller.h"

#include <algorithm>

void PriestMenuController::Start() {
    mAnimat = GetComponent<nb::ClipPlayer>();
}

void PriestMenuController::SwitchBackground() {
    MainMenus* menu = mMainMenu.Get();
    // Child 8 exists only from nine children on; with fewer the background stays as it is.
    if (!menu || menu->transform().childCount() <= 8) return;
    nb::Transform* backgrounds = menu->transform().GetChild(8);
    if (backgrounds->childCount() < 2) return;
    backgrounds->GetChild(0)->gameObject().SetActive(false);
    backgrounds->GetChild(1)->gameObject().SetActive(true);
}

void PriestMenuController::Update() {
    nb::GameObject* goal = target.Get();
    if (!goal) return;
    nb::Transform& me = transform();
    const nb::Vec3 to = goal->transform().position();
    const float d = nb::Distance(me.position(), to);
    if (d > 1.0f && !isStopWalking) {
        const nb::Vec3 dir = (to - me.position()) / d;
        // Capped at the distance left, so a long frame cannot carry him past the target.
        const float step = std::min(speed * Time().deltaTime, d);
        me.SetPosition(me.position() + dir * step);
        // He faces where he walks; only the heading, so he stays upright.
        if (dir.x != 0 || dir.z != 0) me.SetRotation(nb::LookRotation(nb::Vec3(dir.x, 0, dir.z)));
        // Measured after the step, so a jump from 1.3 to 0.9 still swaps the background before he
        // stops.
        if (nb::Distance(me.position(), to) < 1.25f && !isBGVisible) {
            isBGVisible = true;
            SwitchBackground();
        }
    } else if (mAnimat && mAnimat->IsPlaying("walking") && !isStopWalking) {
        // Ends the walk and keeps this branch from running again, even if the target moves away
        // later.
        isStopWalking = true;
        mAnimat->CrossFade("dua");
        StartRoutine("StartPriestingOnNinja", StartPriestingOnNinja());
    }
}

void PriestMenuController::ShowEffect(std::size_t i) {
    if (i >= animations.size()) return;
    if (nb::GameObject* effect = animations[i].Get()) effect->SetActive(true);
}

// The effects appear 3 and 5 seconds after he stops.
nb::Routine PriestMenuController::StartPriestingOnNinja() {
    co_await nb::Wait(3.0f);
    ShowEffect(0);
    co_await nb::Wait(2.0f);
    ShowEffect(1);
    co_await nb::Wait(2.0f);
}
