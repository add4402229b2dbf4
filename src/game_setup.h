#pragma once
// What the game adds to the engine at start-up: its component classes and its start scene.
#include "platform/app/app.h"

/// Registers every game component class with the engine and loads the game's settings.
void SetUpGame(nb::Engine& engine, nb::AppContext& context);

/// The hooks `nightblade` runs with.
nb::GameHooks GameHooksForNightblade();
