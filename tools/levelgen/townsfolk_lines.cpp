// The townsfolk's description lines, all standing on the current storey:
//   route    NAME x z x z ...                 a named walk of at least three way points,
//                                              shared by whoever strolls it ("WayPoints/NAME",
//                                              its points NAME_0, NAME_1, ... as children)
//   civilian man|woman NAME x z yaw ROUTE     a townsperson (prefabs Civilian_Man or
//                                              Civilian_Woman, under "Civillions") strolling
//                                              ROUTE, which an earlier line names
//   priest   NAME x z yaw wx wz [wx wz]...    the priest ("prefabs/Priest", under
//                                              "Civillions") strolling a loop of his own way
//                                              points: the route NAME_Route, points NAME_Way<i>
#include <fmt/format.h>

#include "piece_sink.h"
#include "template_numbers.h"

namespace levelgen {

// Named, not anonymous: the unity build joins this file with the builder's.
namespace townsfolk_lines {

using Json = PieceSink::Json;

/// A route object for "WayPoints" from the (x, z) pairs starting at word `first`; its points
/// are named `pointPrefix` and their index.
Json Route(const PieceSink& s, const std::string& name, const std::string& pointPrefix, std::size_t first) {
    if ((s.Count() - first) % 2 != 0) s.Fail("way points come in pairs");
    Json points = Json::array();
    for (std::size_t i = first, k = 0; i + 1 < s.Count(); i += 2, ++k)
        points.push_back(Json{{"name", fmt::format("{}{}", pointPrefix, k)},
                              {"position", MmVec(s.Num(i), s.Storey(), s.Num(i + 1))}});
    return Json{{"name", name}, {"children", points}};
}

/// One of the townsfolk under "Civillions", strolling the route `route` of "WayPoints".
Json Stroller(const PieceSink& s, const std::string& prefab, const std::string& name, float x, float z,
              float yaw, const std::string& route) {
    return Json{
        {"prefab", prefab},
        {"name", name},
        {"position", MmVec(x, s.Storey(), z)},
        {"rotation", MmVec(0, yaw, 0)},
        {"override", Json{{"CivillionAI", Json{{"patrolWayPoints", s.RootName() + "/WayPoints/" + route}}}}}};
}

}  // namespace townsfolk_lines

bool BuildTownsfolkLine(PieceSink& s) {
    using namespace townsfolk_lines;
    const std::string& c = s.Word(0);
    if (c == "route") {
        const std::string& name = s.Word(1);
        Json route = Route(s, name, name + "_", 2);
        // A stroller needs two points to walk between besides the last, which only the 20 s
        // cycle and a flight reach.
        if (route["children"].size() < 3) s.Fail("a route needs at least three way points");
        if (s.Find("WayPoints", name)) s.Fail("a second route named " + name);
        s.Add("WayPoints", std::move(route));
    } else if (c == "civilian") {
        const std::string& kind = s.Word(1);
        const std::string& route = s.Word(6);
        const float x = s.Num(3), z = s.Num(4), yaw = s.Num(5);
        if (!s.Find("WayPoints", route)) s.Fail("no route named " + route + " before this line");
        if (kind != "man" && kind != "woman") s.Fail("a civilian is a man or a woman");
        s.Add("Civillions", Stroller(s, kind == "man" ? "prefabs/Civilian_Man" : "prefabs/Civilian_Woman",
                                     s.Word(2), x, z, yaw, route));
    } else if (c == "priest") {
        const std::string& name = s.Word(1);
        const float x = s.Num(2), z = s.Num(3), yaw = s.Num(4);
        Json route = Route(s, name + "_Route", name + "_Way", 5);
        if (route["children"].empty()) s.Fail("the priest needs at least one way point");
        s.Add("WayPoints", std::move(route));
        s.Add("Civillions", Stroller(s, "prefabs/Priest", name, x, z, yaw, name + "_Route"));
    } else {
        return false;
    }
    return true;
}

}  // namespace levelgen
