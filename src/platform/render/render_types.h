#pragma once
namespace nb {
class TypeRegistry;
/// Registers Camera, MeshRenderer, Light, RenderSettings, ParticleSystem and TrailRenderer
/// for scene files.
void RegisterRenderTypes(TypeRegistry& registry);
}  // namespace nb
