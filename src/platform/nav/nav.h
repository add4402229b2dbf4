#pragma once
// Everything game code needs for navigation.
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_mesh_system.h"
