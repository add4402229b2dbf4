#pragma once
// An agent on its scene's navmesh crowd (DetourCrowd): it walks to a destination around walls
// and other agents and moves its object there. Each frame, after Update and routines (the
// Animate phase), the crowd steps and every enabled agent writes its position (and, turning
// at angularSpeed, its facing) to its transform. Moving the transform from elsewhere (root
// motion, physics) slides the agent along the mesh to it, never through walls; a jump of more
// than a couple of metres is a warp.
//
// The fields are read at the next crowd step, so plain assignment works
// (agent->speed = 3). A disabled agent leaves the crowd, keeps no path and does not move its
// object.
#include "platform/core/core.h"
#include "platform/nav/nav_settings.h"

namespace nb {

class NavMeshSystem;

class NavAgent : public Component {
    NB_COMPONENT(NavAgent)

    ~NavAgent() override;

    /// m/s.
    float speed = 3.5f;
    /// m/s^2, for speeding up and braking.
    float acceleration = 8;
    /// Degrees per second the object turns toward its direction of travel.
    float angularSpeed = 120;
    /// The agent stops this far (along the path) from its destination.
    float stoppingDistance = 0;
    float radius = 0.5f;
    float height = 2;
    /// Whether the agent writes its transform's position / rotation.
    bool updatePosition = true;
    bool updateRotation = true;
    /// Areas (bits 0..15) the agent may walk on.
    int areaMask = kAllNavAreas;

    /// Plans a path to the nearest point of the navmesh near `target` and starts along it.
    /// remainingDistance is valid on return. False, with a log line, when there is no navmesh,
    /// the agent is not on it or nothing walkable is near the target.
    bool SetDestination(const Vec3& target);
    /// Where the current path ends (the snapped destination).
    Vec3 destination() const { return destination_; }
    /// Path length left to the destination; 0 without a path and at the destination.
    float remainingDistance();
    bool hasPath() const { return hasPath_; }
    /// True when the path ends short of the asked destination (it is not reachable).
    bool pathPartial() const { return partial_; }
    /// Moves the agent (and its object) to the nearest navmesh point at once; drops the path.
    bool Warp(const Vec3& position);
    bool isStopped() const { return stopped_; }
    /// Stop: brake and hold, keeping the path; Resume: carry on along it.
    void SetIsStopped(bool stopped) { stopped_ = stopped; }
    void Stop() { stopped_ = true; }
    void Resume() { stopped_ = false; }
    void ResetPath();
    /// Current velocity in m/s.
    Vec3 velocity() const;
    /// Whether the agent stands on the navmesh (placed in the crowd).
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<NavAgent>& t) {
        t.Field("speed", &NavAgent::speed)
            .Field("acceleration", &NavAgent::acceleration)
            .Field("angularSpeed", &NavAgent::angularSpeed)
            .Field("stoppingDistance", &NavAgent::stoppingDistance)
            .Field("radius", &NavAgent::radius)
            .Field("height", &NavAgent::height)
            .Field("updatePosition", &NavAgent::updatePosition)
            .Field("updateRotation", &NavAgent::updateRotation)
            .Field("areaMask", &NavAgent::areaMask)
            .Method("Stop", &NavAgent::Stop)
            .Method("Resume", &NavAgent::Resume)
            .Method("ResetPath", &NavAgent::ResetPath);
    }

  private:
    friend class NavMeshSystem;
    NavMeshSystem* system_ = nullptr;
    int crowdIndex_ = -1;
    int filter_ = 0;
    bool hasPath_ = false;
    bool partial_ = false;
    bool arrived_ = false;
    bool stopped_ = false;
    bool remainingKnown_ = false;
    bool placementLogged_ = false;
    /// A warp off the mesh was logged; cleared once a warp lands again (a long fall or a swim
    /// off the mesh would otherwise log every frame).
    bool warpFailLogged_ = false;
    float remaining_ = 0;
    Vec3 destination_{};
    Vec3 written_{};
    std::uint64_t writtenVersion_ = 0;
    // Parameters last handed to the crowd.
    float appliedSpeed_ = -1, appliedAccel_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
    bool appliedStopped_ = false;
};

}  // namespace nb
