#pragma once
// The townsfolk's two description lines:
//   route    NAME x z x z ...                 a named walk of at least three way points,
//                                              shared by whoever strolls it ("WayPoints/NAME",
//                                              its points NAME_0, NAME_1, ... as children)
//   civilian man|woman NAME x z yaw ROUTE     a townsperson (prefabs Civilian_Man or
//                                              Civilian_Woman, under "Civillions") strolling
//                                              ROUTE, which an earlier line names
// Both stand on the current storey.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelgen {

struct RoutePlacement {
    std::string name;
    float y = 0;
    std::vector<std::pair<float, float>> way;
};

/// The route object for "WayPoints". Throws std::invalid_argument with fewer than three
/// points: a stroller needs two to walk between besides the last, which only the 20 s cycle
/// and a flight reach.
nlohmann::ordered_json BuildRoute(const RoutePlacement& r);

struct CivilianPlacement {
    std::string root;  // the template's root object
    std::string kind;  // "man" or "woman"
    std::string name;
    std::string route;
    float x = 0, y = 0, z = 0, yaw = 0;
};

/// The civilian for "Civillions". Throws std::invalid_argument on a kind other than man or
/// woman.
nlohmann::ordered_json BuildCivilian(const CivilianPlacement& c);

}  // namespace levelgen
