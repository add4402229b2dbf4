/*
 * Forwards to the hooks of the SettingsOpener service; without the service or the hook, Open does
 * nothing and Back returns false.
 */
#include "level/settings_opener.h"

void SettingsOpener::Open(nb::Engine& engine) {
    auto* s = engine.services().Get<SettingsOpener>();
    if (s && s->open) s->open();
}

bool SettingsOpener::Back(nb::Engine& engine) {
    auto* s = engine.services().Get<SettingsOpener>();
    return s && s->back && s->back();
}
