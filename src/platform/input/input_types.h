#pragma once
namespace nb {
class TypeRegistry;
/// Registers the input module's scene-file types (none are components today; kept so every
/// module offers the same entry point).
void RegisterInputTypes(TypeRegistry& registry);
}  // namespace nb
