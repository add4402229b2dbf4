#pragma once
// A stand-in for the main menu until the real front end exists: where Home and level
// selection land, with one button per built level. On its first showing in a run it reads
// the saved progress, as the menu will. It has no level-selection page, so it leaves a
// request for one (GameConstants::isLevelSelectionMenu) to the real menu.
#include "platform/core/core.h"

class PlaceholderMenu : public nb::Component {
    NB_COMPONENT(PlaceholderMenu)

    void Start() override;
    /// Starts story level `selectLevel` if it is unlocked (a negative value keeps the current one).
    void PlayLevel(int selectLevel);

    static void Describe(nb::TypeBuilder<PlaceholderMenu>& t) {
        t.Method("PlayLevel", &PlaceholderMenu::PlayLevel);
    }
};

/// Registers the front end's component classes for scene files.
void RegisterFrontendTypes(nb::TypeRegistry& registry);
