#include "bot/sight_detour.h"

#include "platform/nav/nav_mesh_system.h"

namespace bot_geo {

namespace {

/// Corners of the polygon walked round each patch; its sides keep this far outside it.
constexpr int kCorners = 8;
constexpr float kSideMargin = 0.6f;

/// The navmesh's way from a to b, or empty when it does not get there.
std::vector<nb::Vec3> Leg(nb::NavMeshSystem& nav, const nb::Vec3& a, const nb::Vec3& b) {
    std::vector<nb::Vec3> corners;
    if (!nav.CalculatePath(a, b, corners) || corners.empty() || Flat(corners.back(), b) > 1.0f) return {};
    return corners;
}

}  // namespace

std::vector<nb::Vec3> WayRound(nb::NavMeshSystem& nav, const nb::Vec3& from, const nb::Vec3& to,
                               const std::vector<SightPatch>& allPatches) {
    // Sight that already covers either end cannot be walked round.
    std::vector<SightPatch> patches;
    for (const SightPatch& s : allPatches)
        if (!s.Covers(from) && !s.Covers(to)) patches.push_back(s);
    if (patches.empty()) return {to};
    const std::vector<nb::Vec3> straight = Leg(nav, from, to);
    if (straight.empty() || FirstCrossing(straight, patches) < 0) return {to};
    // The shortest walk over the corners of polygons drawn round the patches, each step a
    // navmesh way that crosses none of them (Dijkstra, steps looked up as they are needed).
    std::vector<nb::Vec3> nodes{from, to};
    for (const SightPatch& s : patches) {
        const float r = (s.RadiusAt(from.y) + kSideMargin) / std::cos(kPi / kCorners);
        for (int k = 0; k < kCorners; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / kCorners;
            nb::Vec3 on;
            const nb::Vec3 c(s.centre.x + std::sin(a) * r, from.y, s.centre.z + std::cos(a) * r);
            if (!nav.SamplePosition(c, 1.5f, on)) continue;
            bool covered = false;
            for (const SightPatch& p : patches) covered |= p.Covers(on);
            if (!covered) nodes.push_back(on);
        }
    }
    const std::size_t n = nodes.size();
    std::vector<float> dist(n, 1e9f);
    std::vector<std::size_t> prev(n, n);
    std::vector<bool> done(n, false);
    dist[0] = 0;
    for (;;) {
        std::size_t u = n;
        for (std::size_t i = 0; i < n; ++i)
            if (!done[i] && dist[i] < 1e9f && (u == n || dist[i] < dist[u])) u = i;
        if (u == n || u == 1) break;
        done[u] = true;
        for (std::size_t v = 1; v < n; ++v) {
            if (done[v] || v == u) continue;
            // A step far longer than the straight line cannot beat what is known already.
            if (dist[u] + nb::Distance(nodes[u], nodes[v]) >= dist[v]) continue;
            const std::vector<nb::Vec3> step = Leg(nav, nodes[u], nodes[v]);
            if (step.empty() || FirstCrossing(step, patches) >= 0) continue;
            const float d = dist[u] + WalkLength(step);
            if (d < dist[v]) dist[v] = d, prev[v] = u;
        }
    }
    if (prev[1] == n) return {};
    std::vector<nb::Vec3> way;
    for (std::size_t v = 1; v != 0; v = prev[v]) way.insert(way.begin(), nodes[v]);
    return way;
}

}  // namespace bot_geo
