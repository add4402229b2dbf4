#pragma once
namespace nb {
class TypeRegistry;
/// Registers TouchStick, TouchPad and TouchButton for scene files.
void RegisterTouchTypes(TypeRegistry& registry);
}  // namespace nb
