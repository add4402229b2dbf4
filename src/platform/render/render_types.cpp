/*
 * Registers the rendering components with the type registry in one call, so that code setting up
 * an engine need not include their headers; a new rendering component needs its own line here.
 */
#include "platform/render/render_types.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/shield_effect.h"
#include "platform/render/trail_renderer.h"

namespace nb {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<Camera>();
    registry.Register<MeshRenderer>();
    registry.Register<Light>();
    registry.Register<RenderSettings>();
    registry.Register<ParticleSystem>();
    registry.Register<TrailRenderer>();
    registry.Register<ShieldEffect>();
}

}  // namespace nb
