#pragma once
namespace nb {
class TypeRegistry;
}
/// Registers the level's component types (HUD, the mini-map's icon layer) for scene files.
void RegisterLevelTypes(nb::TypeRegistry& registry);
