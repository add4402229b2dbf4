#pragma once
namespace nb {
class TypeRegistry;
}
/// Registers the level's component types (HUD, the mini-map's icon layer, cut scenes, subtitles,
/// and the UI animations its prefab uses) for scene files.
void RegisterLevelTypes(nb::TypeRegistry& registry);
