#pragma once
// The front end's part of start-up: its component types, the one ads manager (created before
// "Loading" first opens), the settings panel and the player's saved volumes.
#include "platform/core/core.h"

namespace nb {
class AppContext;
}

/// Registers the front end's component classes for scene files.
void RegisterFrontendTypes(nb::TypeRegistry& registry);

/// Creates the persistent ads manager from prefabs/AdsManager (once per run) and the settings
/// panel, and applies the player's volume settings.
void SetUpFrontend(nb::Engine& engine, nb::AppContext& context);
