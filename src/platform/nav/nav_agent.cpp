/*
 * Passes agent and surface calls on to the scene's NavMeshSystem, which holds the crowd. Enabling
 * adds the agent to that system and disabling takes it out; while it is out, system_ is null and
 * its calls return false or zero instead of reaching the crowd. Registration at the end makes the
 * three components known by type.
 */
#include "platform/nav/nav_agent.h"

#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_mesh_system.h"

namespace nb {

// The system lists agents by bare pointer, so a dying agent must leave it; after OnDisable system_
// is already null.
NavAgent::~NavAgent() {
    if (system_) system_->RemoveAgent(*this);
}

void NavAgent::OnEnable() {
    NavMeshSystem::Of(scene()).AddAgent(*this);
}

void NavAgent::OnDisable() {
    if (system_) system_->RemoveAgent(*this);
}

bool NavAgent::SetDestination(const Vec3& target) {
    if (!system_) {
        Log::Warning(fmt::format("{}: SetDestination on a disabled NavAgent", gameObject().Path()));
        return false;
    }
    return system_->SetDestination(*this, target);
}

float NavAgent::remainingDistance() {
    return system_ ? system_->RemainingDistance(*this) : 0;
}

bool NavAgent::Warp(const Vec3& position) {
    if (!system_) {
        // A disabled agent still moves its object; it is placed when enabled.
        transform().SetPosition(position);
        return false;
    }
    return system_->Warp(*this, position);
}

void NavAgent::ResetPath() {
    if (system_) system_->ResetPath(*this);
}

Vec3 NavAgent::velocity() const {
    return system_ ? system_->Velocity(*this) : Vec3{};
}

void NavMeshSurface::Bake() {
    NavMeshSystem::Of(scene()).Bake();
}

void NavMeshSurface::Start() {
    if (bakeOnStart && !NavMeshSystem::Of(scene()).HasNavMesh()) Bake();
}

void RegisterNavTypes(TypeRegistry& types) {
    types.Register<NavAgent>();
    types.Register<NavMeshSurface>();
    types.Register<NavMeshModifier>();
}

}  // namespace nb
