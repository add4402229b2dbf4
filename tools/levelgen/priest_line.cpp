/*
 * Turns one priest placement into two JSON objects, a route and its walker, tied together only by
 * a path string.
 */
#include "priest_line.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "template_numbers.h"

namespace levelgen {

PriestObjects BuildPriest(const PriestPlacement& p) {
    if (p.way.empty()) throw std::invalid_argument("the priest needs at least one way point");
    using Json = nlohmann::ordered_json;
    // Serves as both the route's name and the tail of patrolWayPoints, so the two must stay
    // identical.
    const std::string route = p.name + "_Route";
    Json points = Json::array();
    // Each pair holds x and z; every point takes the priest's own height, p.y.
    for (std::size_t i = 0; i < p.way.size(); ++i)
        points.push_back(Json{{"name", fmt::format("{}_Way{}", p.name, i)},
                              {"position", MmVec(p.way[i].first, p.y, p.way[i].second)}});
    PriestObjects o;
    o.route = Json{{"name", route}, {"children", points}};
    o.priest =
        Json{{"prefab", "prefabs/Priest"},
             {"name", p.name},
             {"position", MmVec(p.x, p.y, p.z)},
             {"rotation", MmVec(0, p.yaw, 0)},
             {"override", Json{{"CivillionAI", Json{{"patrolWayPoints", p.root + "/WayPoints/" + route}}}}}};
    return o;
}

}  // namespace levelgen
