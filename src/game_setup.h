#pragma once
// What the game adds to the engine at start-up: its component classes and its start scene.
#include <string>

#include "platform/app/app.h"

/// Registers every game component class with the engine and loads the game's settings.
void SetUpGame(nb::Engine& engine, nb::AppContext& context);

/// --level N / --dungeon K: sets the game state for that level and returns "GamePlay"; ""
/// when neither is given.
std::string DirectStartScene(const nb::AppOptions& options, nb::AppContext& context);

/// The hooks `nightblade` runs with.
nb::GameHooks GameHooksForNightblade();
