/*
 * Bakes the colliders under a scene's enabled surfaces into a Detour mesh and walks the scene's
 * agents over it with a Detour crowd. Mesh, query and crowd are built together by a bake and
 * dropped together by Clear, while the agent list, area masks and enabled areas outlive them, so a
 * new bake can put the agents back and send them on. Each frame Animate passes changed fields and
 * outside moves to the crowd, steps it, then writes the results to the transforms. Positions come
 * in two spaces: callers and transforms use world space, while the crowd, the query and an agent's
 * written_ use mesh space, which is shifted in height. An agent's crowdIndex_ is negative while it
 * has no place in the crowd, and Animate keeps trying to place it.
 */
#include "platform/nav/nav_mesh_system.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/collider.h"

namespace nb {

namespace {

/// Half size of the box searched around a position for the nearest polygon (placing agents,
/// warps, destinations): wide enough for a way point set a little off the ground.
constexpr float kSearchBox[3] = {2, 4, 2};
/// A transform moved further than this from its agent in one frame is a warp, not a walk.
constexpr float kWarpJump = 2.0f;
/// Closer than this to the destination counts as there (the agent is snapped onto it).
constexpr float kArrive = 0.05f;
// Caps both the polygons of a path and the corners of its straightened form, and sizes the stack
// arrays for them. A route through more polygons comes back cut short, so its last polygon is not
// the end polygon and it is treated as partial.
constexpr int kMaxPath = 256;

Vec3 V(const float* p) {
    return {p[0], p[1], p[2]};
}

// Keeps an area usable as a bit number, since polygons carry it as flag 1 << area: 20 becomes 15
// and -1 becomes 0.
int ClampArea(int area) {
    return std::clamp(area, 0, kNavAreaCount - 1);
}

// Walks up from the collider to the surface, both included, and takes the first modifier it meets.
// A door's own modifier therefore beats one on the wall above it, and modifiers above the surface
// have no say.
const NavMeshModifier* ModifierFor(const Collider& c, const Transform& surface) {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        if (const auto* m = t->gameObject().GetComponent<NavMeshModifier>()) return m;
        if (t == &surface) break;
    }
    return nullptr;
}

// Declared early because GrowCrowd needs it before its definition further down.
dtCrowdAgentParams ParamsOf(const NavAgent& a, int filter);

}  // namespace

// Recast's voxels put the mesh between one and two cell heights above the real ground; agents
// stand on the ground, so positions shift by the middle of that band on the way in and out.
Vec3 NavMeshSystem::ToNav(const Vec3& p) const {
    // With a bias of 0.3, ground at y = 1.0 is looked up at 1.3, and FromNav brings an answer of
    // 1.3 back to 1.0. Converting a point twice, or not at all, leaves the object floating or sunk
    // by the bias.
    return {p.x, p.y + heightBias_, p.z};
}
Vec3 NavMeshSystem::FromNav(const Vec3& p) const {
    return {p.x, p.y - heightBias_, p.z};
}

void NavMeshSystem::CrowdDeleter::operator()(dtCrowd* c) const {
    dtFreeCrowd(c);
}
void NavMeshSystem::QueryDeleter::operator()(dtNavMeshQuery* q) const {
    dtFreeNavMeshQuery(q);
}

NavMeshSystem::NavMeshSystem(Scene& scene) : SceneSystem(scene) {
    // Slot 0 permits all areas and is what FilterFor falls back on when the slots run out, so it
    // must stay first.
    filterMasks_[0] = kAllNavAreas;
    filterCount_ = 1;
}

NavMeshSystem::~NavMeshSystem() {
    // Agents hold a plain pointer to this system, so it is cleared before the system goes away.
    // The crowd needs no removals here because it is destroyed as a whole.
    for (NavAgent* a : agents_) {
        a->system_ = nullptr;
        a->crowdIndex_ = -1;
    }
}

// --- baking --------------------------------------------------------------------------------------

bool NavMeshSystem::Bake() {
    std::vector<NavMeshSurface*> surfaces;
    for (GameObject* root : scene().roots())
        for (NavMeshSurface* s : root->GetComponentsInChildren<NavMeshSurface>())
            if (s->IsEnabled()) surfaces.push_back(s);
    // Without a surface an earlier mesh is dropped too, so a false return leaves no mesh behind.
    if (surfaces.empty()) {
        Log::Warning(
            fmt::format("NavMeshSystem: scene '{}' has no NavMeshSurface; nothing to bake", scene().name()));
        Clear();
        return false;
    }
    return Bake(surfaces[0]->settings);
}

bool NavMeshSystem::Bake(const NavBakeSettings& settings) {
    NavGeometry geometry;
    std::unordered_set<const Collider*> seen;
    for (GameObject* root : scene().roots()) {
        for (NavMeshSurface* surface : root->GetComponentsInChildren<NavMeshSurface>()) {
            if (!surface->IsEnabled()) continue;
            for (Collider* c : surface->GetComponentsInChildren<Collider>()) {
                // Nested surfaces both find the colliders of the inner one. Recording the collider
                // before its modifier is looked at means it is handled once, under the surface
                // that reaches it first, even when the outcome is to ignore it.
                if (!c->IsEnabled() || !seen.insert(c).second) continue;
                const NavMeshModifier* mod = ModifierFor(*c, surface->transform());
                if (mod && mod->ignore) continue;
                // Tested before the trigger and rigidbody checks, so a trigger collider can still
                // mark an area although it would not count as geometry.
                if (mod && mod->volume) {
                    geometry.volumes.push_back({c->bounds(), ClampArea(mod->area)});
                    continue;
                }
                if (c->isTrigger() || c->attachedRigidbody()) continue;
                geometry.AddCollider(*c, mod ? ClampArea(mod->area) : 0);
            }
        }
    }
    return Bake(geometry, settings);
}

bool NavMeshSystem::Bake(const NavGeometry& geometry, const NavBakeSettings& settings) {
    const auto start = std::chrono::steady_clock::now();
    // Agents leave the old crowd, keeping where they were going.
    for (NavAgent* a : agents_) Unplace(*a);
    // Crowd and query keep raw pointers to the mesh, so the mesh is freed last. The agents were
    // unplaced just before, while their crowd still existed.
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    tiles_ = polygons_ = 0;
    settings_ = settings;

    NavBuildResult built = BuildNavMesh(geometry, settings);
    // Measured here as well so that a failed bake also has a time; a successful one overwrites it
    // once the agents are back.
    bakeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!built.mesh) {
        Log::Warning(
            fmt::format("NavMeshSystem: scene '{}' got no navmesh: {}", scene().name(), built.error));
        return false;
    }
    mesh_ = std::move(built.mesh);
    // One and a half cells is the middle of the band described at ToNav: a cell height of 0.2
    // gives 0.3. It has to be set before any agent is placed, because placing converts positions
    // with it.
    heightBias_ = 1.5f * std::max(0.05f, settings.cellHeight);
    tiles_ = built.tiles;
    polygons_ = built.polygons;
    query_.reset(dtAllocNavMeshQuery());
    // Room for every agent the scene already has, so a level's cast never starts out full.
    if (!query_ || dtStatusFailed(query_->init(mesh_.get(), 4096)) ||
        !StartCrowd(std::max({1, settings.maxAgents, static_cast<int>(agents_.size())}))) {
        Log::Error(
            fmt::format("NavMeshSystem: scene '{}': Detour query or crowd could not start", scene().name()));
        Clear();
        return false;
    }
    RefreshFilters();
    for (NavAgent* a : agents_) {
        // An agent that had already arrived is only put back, not sent again. The path flag is
        // dropped first and SetDestination raises it on success, so an agent whose goal is gone
        // from the new mesh ends up without a path.
        const bool hadPath = a->hasPath_ && !a->arrived_;
        // Kept in world space, so it still means the same point when the new cell height changes
        // the bias.
        const Vec3 dest = a->destination_;
        a->hasPath_ = false;
        Place(*a);
        if (hadPath && a->crowdIndex_ >= 0) SetDestination(*a, dest);
    }
    bakeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log::Info(fmt::format("NavMeshSystem: scene '{}' baked: {} tiles, {} polygons, {:.1f} ms", scene().name(),
                          tiles_, polygons_, bakeMs_));
    return true;
}

// Replaces the crowd with an empty one on the current mesh. Agents must be unplaced beforehand,
// since their indexes belong to the old crowd. On failure there is no crowd and the capacity is 0.
bool NavMeshSystem::StartCrowd(int capacity) {
    crowd_.reset(dtAllocCrowd());
    capacity_ = 0;
    if (!crowd_ || !crowd_->init(capacity, std::max(0.1f, settings_.agentRadius * 2), mesh_.get())) {
        crowd_.reset();
        return false;
    }
    capacity_ = capacity;
    // Medium-quality avoidance: good enough for guards and civilians, cheap for fifty agents.
    dtObstacleAvoidanceParams avoid = *crowd_->getObstacleAvoidanceParams(0);
    // Edits a copy of preset 0 and stores it back; ParamsOf selects that preset for the agents.
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(0, &avoid);
    // A new crowd starts with default filters, so the masks have to be handed over again.
    // GrowCrowd relies on this, as it does not refresh them itself.
    RefreshFilters();
    return true;
}

// Called by Place when the crowd is full. It destroys the old crowd, so a dtCrowdAgent or filter
// pointer taken before a call to Place must not be used after it.
bool NavMeshSystem::GrowCrowd() {
    // Detour's crowd has a fixed size: move every agent into one twice as large, where it
    // stood, with its speed and its destination.
    struct Kept {
        NavAgent* agent;
        Vec3 position;
        Vec3 velocity;
        bool path;
        Vec3 destination;
    };
    std::vector<Kept> kept;
    for (NavAgent* a : agents_) {
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
        // Copied out before the old crowd goes, since the agent record dies with it. The position
        // stays in mesh space and is later given to addAgent without conversion.
        kept.push_back({a, V(ag->npos), V(ag->vel), a->hasPath_ && !a->arrived_, a->destination_});
        Unplace(*a);
    }
    // A full crowd of 50 becomes one of 100. The size of the agent list is the lower bound, and
    // that list includes agents still waiting for a place.
    const int want = std::max(capacity_ * 2, static_cast<int>(agents_.size()));
    if (!StartCrowd(want)) {
        Log::Error(fmt::format("NavMeshSystem: scene '{}': the crowd could not grow to {} agents",
                               scene().name(), want));
        Clear();
        return false;
    }
    Log::Info(fmt::format("NavMeshSystem: scene '{}': crowd grown to {} agents", scene().name(), want));
    for (const Kept& k : kept) {
        NavAgent& a = *k.agent;
        const dtCrowdAgentParams params = ParamsOf(a, a.filter_);
        a.crowdIndex_ = crowd_->addAgent(&k.position.x, &params);
        // An agent the new crowd refuses keeps a negative index, so the next Animate tries to
        // place it again.
        if (a.crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
        // addAgent starts an agent at rest; restoring both the actual and the desired velocity
        // keeps a walking agent from stopping short when the crowd grows.
        dtVcopy(ag->vel, &k.velocity.x);
        dtVcopy(ag->dvel, &k.velocity.x);
        a.hasPath_ = false;
        if (k.path) SetDestination(a, k.destination);
    }
    return true;
}

int NavMeshSystem::ActiveAgents() const {
    int n = 0;
    for (const NavAgent* a : agents_)
        if (a->crowdIndex_ >= 0) ++n;
    return n;
}

void NavMeshSystem::Clear() {
    // Unplace talks to the crowd, so it comes before the resets. The agents stay listed and keep
    // their destinations, which lets a later bake pick them up.
    for (NavAgent* a : agents_) Unplace(*a);
    crowd_.reset();
    capacity_ = 0;
    query_.reset();
    mesh_.reset();
    tiles_ = polygons_ = 0;
}

// --- filters and queries -------------------------------------------------------------------------

int NavMeshSystem::FilterFor(int areaMask) {
    const int mask = areaMask & kAllNavAreas;
    for (int i = 0; i < filterCount_; ++i)
        if (filterMasks_[static_cast<std::size_t>(i)] == mask) return i;
    if (filterCount_ == static_cast<int>(filterMasks_.size())) {
        Log::Warning(fmt::format("NavMeshSystem: more than {} different area masks; using all areas",
                                 filterMasks_.size()));
        return 0;
    }
    filterMasks_[static_cast<std::size_t>(filterCount_)] = mask;
    // Runs before the count goes up, which works because RefreshFilters covers the whole array and
    // not just the slots in use.
    RefreshFilters();
    return filterCount_++;
}

void NavMeshSystem::RefreshFilters() {
    if (!crowd_) return;
    for (std::size_t i = 0; i < filterMasks_.size(); ++i) {
        dtQueryFilter* f = crowd_->getEditableFilter(static_cast<int>(i));
        // A polygon passes when its area bit is in the include flags. For a mask of areas 0 and 1
        // (binary 11) with area 1 switched off, the flags become 01 and polygons of area 1 are
        // shut out.
        f->setIncludeFlags(static_cast<unsigned short>(filterMasks_[i] & enabledAreas_));
        f->setExcludeFlags(0);
    }
}

void NavMeshSystem::SetAreaEnabled(int area, bool enabled) {
    if (area < 0 || area >= kNavAreaCount) {
        Log::Warning(fmt::format("NavMeshSystem: area {} is outside 0..{}", area, kNavAreaCount - 1));
        return;
    }
    const int bit = 1 << area;
    // Kept apart from the masks and untouched by Bake and Clear, so an area switched off stays off
    // on the next mesh. Area 3, for example, is bit 8.
    enabledAreas_ = enabled ? (enabledAreas_ | bit) : (enabledAreas_ & ~bit);
    RefreshFilters();
}

bool NavMeshSystem::IsAreaEnabled(int area) const {
    return area >= 0 && area < kNavAreaCount && (enabledAreas_ & (1 << area));
}

// Shared lookup for placing, warping, sampling and paths. It takes a world position but returns
// the point in mesh space, ready for Detour; callers convert it before showing it to anyone. ref
// and out are left alone on failure.
bool NavMeshSystem::Nearest(const Vec3& p, const float* halfExtents, int filterIndex, unsigned int& ref,
                            Vec3& out) {
    // Also covers the crowd used below, because query and crowd are present together whenever this
    // is reached.
    if (!query_) return false;
    dtPolyRef r = 0;
    float nearest[3];
    const Vec3 q = ToNav(p);
    if (dtStatusFailed(
            query_->findNearestPoly(&q.x, halfExtents, crowd_->getFilter(filterIndex), &r, nearest)) ||
        !r)
        return false;
    ref = r;
    out = V(nearest);  // navmesh space
    return true;
}

bool NavMeshSystem::SamplePosition(const Vec3& position, float maxDistance, Vec3& result, int areaMask) {
    const float d = std::max(0.0f, maxDistance);
    const float box[3] = {d, d, d};
    unsigned int ref = 0;
    Vec3 found;
    if (!Nearest(position, box, FilterFor(areaMask), ref, found)) return false;
    found = FromNav(found);
    // The search box is a cube, so its corners lie outside the asked range: with a distance of 1,
    // a point at (1, 1, 1) is about 1.73 away and is refused. result is written only on success.
    if (glm::distance(found, position) > d) return false;
    result = found;
    return true;
}

bool NavMeshSystem::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners,
                                  int areaMask) {
    corners.clear();
    const int filter = FilterFor(areaMask);
    unsigned int startRef = 0, endRef = 0;
    Vec3 start, end;
    if (!Nearest(from, kSearchBox, filter, startRef, start) || !Nearest(to, kSearchBox, filter, endRef, end))
        return false;
    dtPolyRef path[kMaxPath];
    int n = 0;
    const dtQueryFilter* f = crowd_->getFilter(filter);
    if (dtStatusFailed(query_->findPath(startRef, endRef, &start.x, &end.x, f, path, &n, kMaxPath)) || n == 0)
        return false;
    // The end polygon was not reached, so the end point moves onto the last polygon that was. The
    // call still returns true; a caller who cares must compare the last corner with the target.
    if (path[n - 1] != endRef) query_->closestPointOnPoly(path[n - 1], &end.x, &end.x, nullptr);
    float straight[kMaxPath * 3];
    int count = 0;
    query_->findStraightPath(&start.x, &end.x, path, n, straight, nullptr, nullptr, &count, kMaxPath);
    for (int i = 0; i < count; ++i) corners.push_back(FromNav(V(&straight[i * 3])));
    return !corners.empty();
}

// --- agents --------------------------------------------------------------------------------------

void NavMeshSystem::AddAgent(NavAgent& agent) {
    if (agent.system_ == this) return;
    agent.system_ = this;
    agents_.push_back(&agent);
    // Does nothing lasting while there is no mesh; the agent is listed by then, so a bake or a
    // later Animate places it.
    Place(agent);
}

void NavMeshSystem::RemoveAgent(NavAgent& agent) {
    if (agent.system_ != this) return;
    Unplace(agent);
    std::erase(agents_, &agent);
    agent.system_ = nullptr;
    // Unplace alone keeps the path state so that a bake can restore it. An agent that leaves the
    // system must forget it, or it would seem to have a path when it returns.
    agent.hasPath_ = agent.arrived_ = agent.partial_ = false;
    agent.remaining_ = 0;
}

namespace {
dtCrowdAgentParams ParamsOf(const NavAgent& a, int filter) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    // Stopping is nothing more than a top speed of zero: the agent brakes within its acceleration
    // and its corridor stays, so resuming carries on along the same path.
    p.maxSpeed = a.isStopped() ? 0.0f : std::max(0.0f, a.speed);
    // Both ranges grow with the agent: a radius of 0.5 looks 6 m around for neighbours and walls
    // and 15 m ahead for shortcuts.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    // No separation force: near a standing agent it balances the braking pull toward the goal
    // and the walker stalls short of it. Avoidance alone keeps agents apart.
    p.separationWeight = 0;
    p.updateFlags = kNavAgentUpdateFlags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = static_cast<unsigned char>(filter);
    return p;
}
}  // namespace

// Puts an agent into the crowd at the mesh point nearest its transform, and does nothing if it is
// already there. Animate repeats failed attempts each frame, so the warning is logged once and
// armed again after a success.
void NavMeshSystem::Place(NavAgent& a) {
    if (!crowd_ || a.crowdIndex_ >= 0) return;
    a.filter_ = FilterFor(a.areaMask);
    unsigned int ref = 0;
    Vec3 at;
    if (!Nearest(a.transform().position(), kSearchBox, a.filter_, ref, at)) {
        if (!a.placementLogged_)
            Log::Warning(fmt::format("{}: NavAgent is not near the navigation mesh", a.gameObject().Path()));
        a.placementLogged_ = true;
        return;
    }
    const dtCrowdAgentParams params = ParamsOf(a, a.filter_);
    int idx = crowd_->addAgent(&at.x, &params);
    // Grows only when the refusal came from a full crowd. Growing replaces the crowd, so the agent
    // is added again to the new one.
    if (idx < 0 && ActiveAgents() >= capacity_ && GrowCrowd()) idx = crowd_->addAgent(&at.x, &params);
    if (idx < 0) {
        if (!a.placementLogged_)
            Log::Warning(fmt::format("{}: NavAgent left out, the crowd cannot take it ({} agents)",
                                     a.gameObject().Path(), capacity_));
        a.placementLogged_ = true;
        return;
    }
    a.placementLogged_ = false;
    a.crowdIndex_ = idx;
    // Remembering what was just handed over lets ApplyParams skip the agent until one of its
    // fields changes.
    a.appliedSpeed_ = params.maxSpeed;
    a.appliedAccel_ = params.maxAcceleration;
    a.appliedRadius_ = params.radius;
    a.appliedHeight_ = params.height;
    a.appliedStopped_ = a.isStopped();
    if (a.updatePosition) a.transform().SetPosition(FromNav(at));
    a.written_ = at;
    // Read after the snap above, so FollowTransform does not take the system's own write for a
    // move from outside.
    a.writtenVersion_ = a.transform().version();
}

// Leaves hasPath_ and destination_ as they are, since Bake reads them afterwards to send the agent
// on. It is harmless for an agent that has no place.
void NavMeshSystem::Unplace(NavAgent& a) {
    if (a.crowdIndex_ >= 0 && crowd_) crowd_->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

void NavMeshSystem::ApplyParams(NavAgent& a) {
    // An agent with nowhere to go plans no velocity of its own (its avoidance samples cost
    // more than the rest of its update); the others still steer round it.
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    const bool going = ag->targetState != DT_CROWDAGENT_TARGET_NONE;
    ag->params.updateFlags = static_cast<unsigned char>(
        going ? kNavAgentUpdateFlags : kNavAgentUpdateFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE);
    // The mask field may have been reassigned since the last step. Comparing it with the slot's
    // mask avoids a search for a filter each frame.
    const int filter = (a.areaMask & kAllNavAreas) == filterMasks_[static_cast<std::size_t>(a.filter_)]
                           ? a.filter_
                           : FilterFor(a.areaMask);
    const dtCrowdAgentParams p = ParamsOf(a, filter);
    if (filter == a.filter_ && p.maxSpeed == a.appliedSpeed_ && p.maxAcceleration == a.appliedAccel_ &&
        p.radius == a.appliedRadius_ && p.height == a.appliedHeight_)
        return;
    a.filter_ = filter;
    a.appliedSpeed_ = p.maxSpeed;
    a.appliedAccel_ = p.maxAcceleration;
    a.appliedRadius_ = p.radius;
    a.appliedHeight_ = p.height;
    dtCrowdAgentParams applied = p;
    // ParamsOf returns the full set of flags, which would switch avoidance back on for an idle
    // agent; the flags chosen above are kept instead.
    applied.updateFlags = ag->params.updateFlags;
    crowd_->updateAgentParameters(a.crowdIndex_, &applied);
}

// Plans at once instead of queueing a request with the crowd. The agent's old path is not touched
// until a new one has been found, so a false return leaves it walking where it was going.
bool NavMeshSystem::SetDestination(NavAgent& a, const Vec3& target) {
    if (!crowd_) {
        Log::Warning(fmt::format("{}: SetDestination with no navigation mesh baked", a.gameObject().Path()));
        return false;
    }
    Place(a);
    if (a.crowdIndex_ < 0) {
        Log::Warning(fmt::format("{}: SetDestination while the agent is off the navigation mesh",
                                 a.gameObject().Path()));
        return false;
    }
    // Brings a changed areaMask into filter_ first, so the path is planned with the agent's
    // present areas.
    ApplyParams(a);
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    const dtQueryFilter* filter = crowd_->getFilter(a.filter_);
    unsigned int endRef = 0;
    Vec3 end;
    if (!Nearest(target, kSearchBox, a.filter_, endRef, end)) {
        Log::Warning(fmt::format("{}: destination ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh",
                                 a.gameObject().Path(), target.x, target.y, target.z));
        return false;
    }
    const dtPolyRef startRef = ag->corridor.getFirstPoly();
    dtPolyRef path[kMaxPath];
    int n = 0;
    if (!startRef ||
        dtStatusFailed(query_->findPath(startRef, endRef, ag->npos, &end.x, filter, path, &n, kMaxPath)) ||
        n == 0) {
        Log::Warning(fmt::format("{}: no path to ({:.2f}, {:.2f}, {:.2f})", a.gameObject().Path(), target.x,
                                 target.y, target.z));
        return false;
    }
    // Unreachable: head for the closest reachable point instead.
    const bool partial = path[n - 1] != endRef;
    if (partial) query_->closestPointOnPoly(path[n - 1], &end.x, &end.x, nullptr);
    // The path is handed to the crowd agent directly, so it is valid in this very frame.
    ag->corridor.reset(startRef, ag->npos);
    ag->corridor.setCorridor(&end.x, path, n);
    // These fields describe a finished path request, so the crowd's next step follows the corridor
    // instead of planning for itself. targetRef and targetPos must match the corridor's end, which
    // for a partial path is not the polygon asked for.
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetRef = path[n - 1];
    dtVcopy(ag->targetPos, &end.x);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->partial = partial;
    a.hasPath_ = true;
    a.arrived_ = false;
    a.partial_ = partial;
    a.destination_ = FromNav(end);
    a.remaining_ = PathLength(a);
    a.remainingKnown_ = true;
    // A target already in range completes here. With a stopping distance of 0, a path of 0.03
    // arrives at once and reads 0; with a stopping distance of 2, a path of 1.5 also arrives and
    // goes on reading 1.5.
    if (a.remaining_ <= std::max(a.stoppingDistance, kArrive)) Arrive(a);
    return true;
}

// Straightens the corridor from the agent's position to its target and adds up the legs. The agent
// must be placed. This costs a query, so AfterStep prefers the crowd's own corners and
// RemainingDistance calls this only when those were not enough.
float NavMeshSystem::PathLength(NavAgent& a) {
    const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
    const dtPathCorridor& c = ag->corridor;
    float straight[kMaxPath * 3];
    int count = 0;
    query_->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), straight, nullptr,
                             nullptr, &count, kMaxPath);
    float length = 0;
    Vec3 prev = V(c.getPos());
    for (int i = 0; i < count; ++i) {
        const Vec3 p = V(&straight[i * 3]);
        length += glm::distance(prev, p);
        prev = p;
    }
    return length;
}

void NavMeshSystem::Arrive(NavAgent& a) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    if (a.remaining_ <= kArrive) {
        // Close enough to stand exactly on the destination.
        ag->corridor.movePosition(ag->targetPos, query_.get(), crowd_->getFilter(a.filter_));
        dtVcopy(ag->npos, ag->corridor.getPos());
        a.remaining_ = 0;
    }
    // Without clearing the velocity the agent would coast past its stopping point.
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    // Must follow the snap above, because it wipes targetPos. With no target left, ApplyParams
    // also switches avoidance off for this agent. hasPath_ stays true; arrived_ is what marks the
    // path as walked.
    crowd_->resetMoveTarget(a.crowdIndex_);
    a.arrived_ = true;
    a.remainingKnown_ = true;
}

float NavMeshSystem::RemainingDistance(NavAgent& a) {
    if (!a.hasPath_ || a.crowdIndex_ < 0 || !crowd_) return 0;
    // Worked out on demand and then kept until the next step makes it stale, so repeated calls
    // within a frame cost one query.
    if (!a.remainingKnown_) {
        a.remaining_ = PathLength(a);
        a.remainingKnown_ = true;
    }
    return a.remaining_;
}

bool NavMeshSystem::Warp(NavAgent& a, const Vec3& position) {
    if (!crowd_) {
        Log::Warning(fmt::format("{}: Warp with no navigation mesh baked", a.gameObject().Path()));
        return false;
    }
    a.filter_ = FilterFor(a.areaMask);
    unsigned int ref = 0;
    Vec3 at;
    if (!Nearest(position, kSearchBox, a.filter_, ref, at)) {
        if (!a.warpFailLogged_)
            Log::Warning(fmt::format("{}: Warp to ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh",
                                     a.gameObject().Path(), position.x, position.y, position.z));
        a.warpFailLogged_ = true;
        return false;
    }
    a.warpFailLogged_ = false;
    // Reached only once a landing point is found, so a failed warp keeps both the path and the
    // place in the crowd.
    a.hasPath_ = a.arrived_ = a.partial_ = false;
    a.remaining_ = 0;
    if (a.crowdIndex_ < 0) {
        // Place searches around the transform, so the transform has to be moved there first,
        // whatever updatePosition says.
        a.transform().SetPosition(FromNav(at));
        Place(a);
        return a.crowdIndex_ >= 0;
    }
    crowd_->resetMoveTarget(a.crowdIndex_);
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    ag->corridor.reset(ref, &at.x);
    // Walls, neighbours and corners remembered from the old spot would steer the agent wrongly in
    // the next step, so they are cleared with the velocities.
    ag->boundary.reset();
    ag->partial = false;
    dtVcopy(ag->npos, &at.x);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->disp, 0, 0, 0);
    ag->nneis = 0;
    ag->ncorners = 0;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    if (a.updatePosition) a.transform().SetPosition(FromNav(at));
    a.written_ = at;
    a.writtenVersion_ = a.transform().version();
    return true;
}

void NavMeshSystem::ResetPath(NavAgent& a) {
    if (a.crowdIndex_ >= 0 && crowd_) crowd_->resetMoveTarget(a.crowdIndex_);
    a.hasPath_ = a.arrived_ = a.partial_ = false;
    a.remaining_ = 0;
}

Vec3 NavMeshSystem::Velocity(const NavAgent& a) const {
    if (a.crowdIndex_ < 0 || !crowd_) return {};
    // Needs no conversion: the two spaces differ by a constant height, which does not affect a
    // velocity.
    return V(const_cast<dtCrowd&>(*crowd_).getAgent(a.crowdIndex_)->vel);
}

void NavMeshSystem::FollowTransform(NavAgent& a) {
    Transform& t = a.transform();
    // The version changes when the transform is written, so an agent nobody else touched costs a
    // single comparison here.
    if (t.version() == a.writtenVersion_) return;
    a.writtenVersion_ = t.version();
    const Vec3 p = ToNav(t.position());
    if (glm::distance(p, a.written_) < 1e-5f) return;  // turned, not moved
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    // A push of 0.3 m slides the agent along the mesh; a jump of 5 m is a warp. Warp drops the
    // path, so the goal is saved beforehand and set again after a successful landing.
    if (glm::distance(p, V(ag->npos)) > kWarpJump) {
        const bool going = a.hasPath_ && !a.arrived_;
        const Vec3 dest = a.destination_;
        if (Warp(a, FromNav(p)) && going) SetDestination(a, dest);
        return;
    }
    // Moved by root motion or physics: slide the agent there along the mesh, and put the
    // object where the agent ends up (held at walls and ledges).
    ag->corridor.movePosition(&p.x, query_.get(), crowd_->getFilter(a.filter_));
    dtVcopy(ag->npos, ag->corridor.getPos());
    a.written_ = {p.x, p.y + 1e3f, p.z};  // forces the write-back after the step
}

// Runs after the crowd step: it updates the distance left, detects arrival, then moves and turns
// the object.
void NavMeshSystem::AfterStep(NavAgent& a, float dt) {
    const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
    const Vec3 pos = V(ag->npos);
    if (a.hasPath_ && !a.arrived_) {
        // The crowd's corners give the exact distance once the path's end is among them.
        a.remainingKnown_ = false;
        // The crowd holds just the next few corners. Until the end of the path is among them the
        // distance stays unknown, and RemainingDistance measures the whole corridor if asked.
        if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            float d = 0;
            Vec3 prev = pos;
            for (int i = 0; i < ag->ncorners; ++i) {
                const Vec3 c = V(&ag->cornerVerts[i * 3]);
                d += glm::distance(prev, c);
                prev = c;
            }
            a.remaining_ = d;
            a.remainingKnown_ = true;
            if (d <= std::max(a.stoppingDistance, kArrive)) Arrive(a);
        }
    }
    Transform& t = a.transform();
    // Fetched again because Arrive may have moved the agent onto its destination after pos was
    // read.
    const Vec3 now = V(crowd_->getAgent(a.crowdIndex_)->npos);
    const bool move = a.updatePosition && now != a.written_;
    bool turn = false;
    Quat facing;
    if (a.updateRotation && dt > 0) {
        Vec3 v = V(ag->vel);
        v.y = 0;
        // Compares squares, so it means faster than 0.1 m/s; below that the direction is too
        // unsteady to face. At 120 degrees per second and a dt of 0.02 the object turns at most
        // 2.4 degrees.
        if (glm::dot(v, v) > 0.01f) {
            facing = RotateTowards(t.rotation(), LookRotation(v), a.angularSpeed * dt);
            turn = true;
        }
    }
    // One transform write per agent and frame.
    if (move && turn)
        t.SetPositionAndRotation(FromNav(now), facing);
    else if (move)
        t.SetPosition(FromNav(now));
    else if (turn)
        t.SetRotation(facing);
    if (move) a.written_ = now;
    // Taken after the writes, and even when there were none, so that the next FollowTransform
    // reacts only to changes made by others.
    a.writtenVersion_ = t.version();
}

// Field changes and outside moves go in before the step so that it already works with them. With a
// dt of 0 the step is skipped, yet AfterStep still runs and puts a pushed object back where its
// agent stands on the mesh.
void NavMeshSystem::Animate(float dt) {
    if (!crowd_) return;
    for (NavAgent* a : agents_) {
        if (a->crowdIndex_ < 0) {
            // Place hands over current parameters and position itself, so a newly placed agent
            // skips the two calls below and still takes part in this step.
            Place(*a);
            continue;
        }
        ApplyParams(*a);
        FollowTransform(*a);
    }
    if (dt > 0) crowd_->update(dt, nullptr);
    for (NavAgent* a : agents_)
        if (a->crowdIndex_ >= 0) AfterStep(*a, dt);
}

}  // namespace nb
