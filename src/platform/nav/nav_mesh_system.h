#pragma once
// The navmesh and agent crowd of one scene. Bake() builds the mesh with Recast from the
// scene's NavMeshSurface subtrees (static, solid, enabled colliders; see nav_mesh_surface.h)
// and puts every enabled NavAgent on it. In the Animate phase (after Update and routines,
// before LateUpdate) the crowd steps by the frame's scaled time and agents move their objects.
// Positions pass to Recast/Detour unchanged (y is up in both; see physics/coordinates.h).
#include <array>
#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_settings.h"

class dtCrowd;
class dtNavMeshQuery;
class dtQueryFilter;

namespace nb {

class NavAgent;

/// DetourCrowd steering every agent uses (turn anticipation, path shortcuts, avoidance).
inline constexpr unsigned char kNavAgentUpdateFlags = 1 | 2 | 8 | 16;

class NavMeshSystem final : public SceneSystem {
  public:
    FramePhase phase() const override { return FramePhase::Navigation; }
    explicit NavMeshSystem(Scene& scene);
    ~NavMeshSystem() override;

    static NavMeshSystem& Of(Scene& scene) { return scene.System<NavMeshSystem>(); }

    /// Bakes from the scene's NavMeshSurface components with the first one's settings. False
    /// (with a log line) when there is nothing to bake; the old mesh is dropped either way.
    bool Bake();
    /// Bakes with explicit settings.
    bool Bake(const NavBakeSettings& settings);
    /// Bakes given geometry (tools, tests, benchmarks).
    bool Bake(const NavGeometry& geometry, const NavBakeSettings& settings);
    bool HasNavMesh() const { return mesh_ != nullptr; }
    void Clear();
    const NavBakeSettings& settings() const { return settings_; }
    int tileCount() const { return tiles_; }
    int polygonCount() const { return polygons_; }
    /// Wall-clock milliseconds the last bake took.
    double lastBakeMilliseconds() const { return bakeMs_; }

    /// Nearest navmesh point within `maxDistance` (horizontally and vertically) of `position`.
    bool SamplePosition(const Vec3& position, float maxDistance, Vec3& result, int areaMask = kAllNavAreas);
    /// Corner points of the shortest path (start and end included). False when either end is
    /// off the mesh; a path that cannot reach `to` ends at the nearest reachable point.
    bool CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners,
                       int areaMask = kAllNavAreas);
    /// Switches an area (0..15) on or off for every agent and query: a locked door's area off.
    void SetAreaEnabled(int area, bool enabled);
    bool IsAreaEnabled(int area) const;

    void Animate(float dt) override;

    // --- used by NavAgent --------------------------------------------------------------------
    void AddAgent(NavAgent& agent);
    void RemoveAgent(NavAgent& agent);
    bool SetDestination(NavAgent& agent, const Vec3& target);
    bool Warp(NavAgent& agent, const Vec3& position);
    void ResetPath(NavAgent& agent);
    float RemainingDistance(NavAgent& agent);
    Vec3 Velocity(const NavAgent& agent) const;
    /// The crowd, for benchmarks and tools; null without a mesh. Owned here.
    dtCrowd* crowd() { return crowd_.get(); }
    /// Agents the crowd holds before it grows: the bake settings' maxAgents, or the scene's
    /// cast if larger; it doubles whenever an agent would not fit.
    int crowdCapacity() const { return capacity_; }

  private:
    struct CrowdDeleter {
        void operator()(dtCrowd* c) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* q) const;
    };
    bool StartCrowd(int capacity);
    bool GrowCrowd();
    int ActiveAgents() const;
    void Place(NavAgent& agent);
    void Unplace(NavAgent& agent);
    void ApplyParams(NavAgent& agent);
    int FilterFor(int areaMask);
    void RefreshFilters();
    bool Nearest(const Vec3& p, const float* halfExtents, int areaMask, unsigned int& ref, Vec3& out);
    void FollowTransform(NavAgent& agent);
    void AfterStep(NavAgent& agent, float dt);
    float PathLength(NavAgent& agent);
    void Arrive(NavAgent& agent);
    Vec3 ToNav(const Vec3& p) const;
    Vec3 FromNav(const Vec3& p) const;

    NavBakeSettings settings_;
    NavMeshPtr mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    std::vector<NavAgent*> agents_;
    std::array<int, 16> filterMasks_{};
    int filterCount_ = 0;
    int capacity_ = 0;
    int enabledAreas_ = kAllNavAreas;
    int tiles_ = 0;
    int polygons_ = 0;
    double bakeMs_ = 0;
    float heightBias_ = 0;
};

/// Registers the navigation component classes, so scene files can name them.
void RegisterNavTypes(TypeRegistry& types);

}  // namespace nb
