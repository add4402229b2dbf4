#pragma once
namespace nb {
class TypeRegistry;
/// Registers Canvas, RectTransform, Image, Text, Button and Slider for scene files.
void RegisterUiTypes(TypeRegistry& registry);
}  // namespace nb
