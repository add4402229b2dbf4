#include "townsfolk_lines.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "template_numbers.h"

namespace levelgen {

nlohmann::ordered_json BuildRoute(const RoutePlacement& r) {
    if (r.way.size() < 3) throw std::invalid_argument("a route needs at least three way points");
    using Json = nlohmann::ordered_json;
    Json points = Json::array();
    for (std::size_t i = 0; i < r.way.size(); ++i)
        points.push_back(Json{{"name", fmt::format("{}_{}", r.name, i)},
                              {"position", MmVec(r.way[i].first, r.y, r.way[i].second)}});
    return Json{{"name", r.name}, {"children", points}};
}

nlohmann::ordered_json BuildCivilian(const CivilianPlacement& c) {
    if (c.kind != "man" && c.kind != "woman") throw std::invalid_argument("a civilian is a man or a woman");
    using Json = nlohmann::ordered_json;
    return Json{
        {"prefab", c.kind == "man" ? "prefabs/Civilian_Man" : "prefabs/Civilian_Woman"},
        {"name", c.name},
        {"position", MmVec(c.x, c.y, c.z)},
        {"rotation", MmVec(0, c.yaw, 0)},
        {"override", Json{{"CivillionAI", Json{{"patrolWayPoints", c.root + "/WayPoints/" + c.route}}}}}};
}

}  // namespace levelgen
