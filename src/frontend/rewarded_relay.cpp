/*
 * Forwards a finished rewarded video to the menu in the reference, or logs a warning if that menu
 * is gone; the service is fetched or created through Of.
 */
#include "frontend/rewarded_relay.h"

#include "platform/core/log.h"

void RewardedUnlockRelay::UnlockLevelAfterWatchingVideo() {
    if (MainMenus* m = menu.Get()) {
        m->UnlockLevelAfterWatchingVideo();
        return;
    }
    nb::Log::Warning("Rewarded video finished after its menu closed; nothing is unlocked");
}

RewardedUnlockRelay& RewardedUnlockRelay::Of(nb::Engine& engine) {
    if (auto* r = engine.services().Get<RewardedUnlockRelay>()) return *r;
    return engine.services().Emplace<RewardedUnlockRelay>();
}
