#pragma once
// Marks level geometry for the navmesh: every enabled, solid, static collider (no Rigidbody
// above it) on this object and below it is baked. Its settings describe the agent; when a
// scene has several surfaces, the first one's settings are used. NavMeshSystem::Bake() (the
// level loader calls it, or the "Bake" method by name) builds the mesh.
#include "platform/core/core.h"
#include "platform/nav/nav_settings.h"

namespace nb {

class NavMeshSurface : public Component {
    NB_COMPONENT(NavMeshSurface)

    NavBakeSettings settings;
    /// Bake just before the scene's first frame, unless a mesh exists by then: for scenes that
    /// no level loader bakes (the training yard).
    bool bakeOnStart = false;

    /// Bakes the scene's navmesh now.
    void Bake();
    void Start() override;

    static void Describe(TypeBuilder<NavMeshSurface>& t) {
        t.Field("settings", &NavMeshSurface::settings)
            .Field("bakeOnStart", &NavMeshSurface::bakeOnStart)
            .Method("Bake", &NavMeshSurface::Bake);
    }
};

/// Changes how the colliders on this object and below it are baked.
class NavMeshModifier : public Component {
    NB_COMPONENT(NavMeshModifier)

    /// Area the covered ground gets (0..15); agents whose areaMask lacks it avoid it, and
    /// NavMeshSystem::SetAreaEnabled switches it for everyone (a locked door).
    int area = 1;
    /// When true the colliders are not geometry: their world boxes mark the ground inside
    /// them with `area` (a doorway, a gate's trigger). When false they are baked as geometry
    /// whose walkable tops get `area`.
    bool volume = true;
    /// Leave these colliders out of the bake entirely.
    bool ignore = false;

    static void Describe(TypeBuilder<NavMeshModifier>& t) {
        t.Field("area", &NavMeshModifier::area)
            .Field("volume", &NavMeshModifier::volume)
            .Field("ignore", &NavMeshModifier::ignore);
    }
};

}  // namespace nb
