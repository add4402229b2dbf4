#pragma once
// `priest NAME x z yaw wx wz [wx wz]...`: the priest ("prefabs/Priest", under "Civillions")
// strolling a loop of his own way points, which go into "WayPoints" as one route object
// (NAME_Route) whose children are the points, as a civilian's route is.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelgen {

struct PriestPlacement {
    std::string root;  // the template's root object
    std::string name;
    float x = 0, y = 0, z = 0, yaw = 0;
    std::vector<std::pair<float, float>> way;
};

struct PriestObjects {
    nlohmann::ordered_json route;   // for "WayPoints"
    nlohmann::ordered_json priest;  // for "Civillions"
};

/// Throws std::invalid_argument when the priest has no way point.
PriestObjects BuildPriest(const PriestPlacement& p);

}  // namespace levelgen
