// The goal ring and the looks of what it gives: child 0 of a ring is what is collected, the
// glowing ring itself or the item floating in it (a key, the documents, the chest, the book).
#include "piece_sink.h"
#include "template_numbers.h"

namespace levelgen {

// Named, not anonymous: the unity build joins this file with the builder's.
namespace ring_lines {

using Json = PieceSink::Json;

/// Child 0 of a ring for `look`; null for a look there is none of.
Json Visual(const std::string& look, const PieceSink& s) {
    Json visual;
    if (look == "ring") {
        visual = s.Piece("RingVisual", "Cylinder", "gold", 0, 1.5f, 0, 2.4f, 0.04f, 2.4f, 0, false, 1.2f);
        visual["rotation"] = MmVec(90, 0, 0);
    } else if (look == "key") {
        visual = Json{
            {"name", "KeyVisual"},
            {"position", MmVec(0, 1.2f, 0)},
            {"children",
             Json::array(
                 {s.Piece("Bow", "Cylinder", "gold", 0, 0.25f, 0, 0.35f, 0.03f, 0.35f, 0, false, 1.0f),
                  s.Piece("Shaft", "Box", "gold", 0, -0.1f, 0, 0.07f, 0.6f, 0.07f, 0, false, 1.0f),
                  s.Piece("Bit", "Box", "gold", 0.08f, -0.33f, 0, 0.16f, 0.1f, 0.05f, 0, false, 1.0f)})}};
        visual["children"][0]["rotation"] = MmVec(90, 0, 0);
    } else if (look == "documents") {
        visual = Json{
            {"name", "DocumentsVisual"},
            {"position", MmVec(0, 1.0f, 0)},
            {"children",
             Json::array({s.Piece("Scroll", "Cylinder", "cloth", 0, 0, 0, 0.16f, 0.3f, 0.16f, 0, false, 0.4f),
                          s.Piece("Seal", "Sphere", "cloth_red", 0, 0, 0.09f, 0.1f, 0.1f, 0.05f, 0, false, 0),
                          s.Piece("Charter", "Box", "cloth", 0.35f, -0.05f, 0, 0.45f, 0.02f, 0.6f, 20, false,
                                  0.4f)})}};
        visual["children"][0]["rotation"] = MmVec(0, 0, 90);
    } else if (look == "chest") {
        // The treasure chest itself, lid shut, on a low plinth inside the beam.
        visual = Json{
            {"name", "ChestVisual"},
            {"position", MmVec(0, 0.35f, 0)},
            {"children",
             Json::array(
                 {s.Piece("Box", "Box", "wood_dark", 0, 0.25f, 0, 1.1f, 0.5f, 0.7f, 0, false, 0.2f),
                  s.Piece("Lid", "Box", "wood", 0, 0.58f, 0, 1.14f, 0.16f, 0.74f, 0, false, 0.2f),
                  s.Piece("BandL", "Box", "gold", -0.35f, 0.32f, 0, 0.08f, 0.7f, 0.76f, 0, false, 1.0f),
                  s.Piece("BandR", "Box", "gold", 0.35f, 0.32f, 0, 0.08f, 0.7f, 0.76f, 0, false, 1.0f),
                  s.Piece("Lock", "Box", "gold", 0, 0.45f, -0.38f, 0.16f, 0.18f, 0.04f, 0, false, 1.2f)})}};
    } else if (look == "book") {
        visual = Json{
            {"name", "BookVisual"},
            {"position", MmVec(0, 1.2f, 0)},
            {"children",
             Json::array(
                 {s.Piece("Cover", "Box", "cloth_red", 0, 0, 0, 0.5f, 0.12f, 0.66f, 0, false, 0.3f),
                  s.Piece("Pages", "Box", "cloth", 0.02f, 0, 0, 0.47f, 0.09f, 0.62f, 0, false, 0.5f),
                  s.Piece("Clasp", "Box", "gold", 0.25f, 0, 0, 0.04f, 0.06f, 0.12f, 0, false, 1.2f),
                  s.Piece("Sigil", "Cylinder", "gold", 0, 0.065f, 0, 0.22f, 0.01f, 0.22f, 0, false, 1.2f)})}};
        // Tipped toward the one who comes for it, as on a lectern.
        visual["rotation"] = MmVec(-25, 0, 0);
    }
    return visual;
}

}  // namespace ring_lines

/// `ring NAME x z [ring|key|documents|chest|book] [inactive] [next=NAME]`
bool BuildRingLine(PieceSink& s) {
    using Json = PieceSink::Json;
    if (s.Word(0) != "ring") return false;
    const std::string& name = s.Word(1);
    const float x = s.Num(2), z = s.Num(3);
    if (name.find("Ring") == std::string::npos) s.Fail("a ring's name contains \"Ring\"");
    // Optional words after the place: the look and "inactive" (a later ring of a chain); the
    // option next= names the ring this one hands over to.
    std::string look = "ring";
    bool active = true;
    for (std::size_t i = 4; i < s.Count(); ++i) {
        if (s.Word(i) == "inactive")
            active = false;
        else
            look = s.Word(i);
    }
    const std::string next = s.Option("next").value_or("");
    Json visual = ring_lines::Visual(look, s);
    if (visual.is_null()) s.Fail("a ring looks like ring, key, documents, chest or book");
    Json beam = s.Piece("Beam", "Cylinder", "gold", 0, 3.5f, 0, 0.5f, 3.5f, 0.5f, 0, false, 0.8f);
    Json celebrate{{"name", "Celebration"}, {"active", false}};
    Json ring{{"name", name}, {"layer", 2}};
    if (!active) ring["active"] = false;
    ring["position"] = MmVec(x, s.Storey(), z);
    ring["components"] =
        Json::array({Json{{"type", "CapsuleCollider"},
                          {"isTrigger", true},
                          {"radius", 1.2},
                          {"height", 3},
                          {"center", MmVec(0, 1.5f, 0)}},
                     Json{{"type", "MapItem"}, {"kind", "Objective"}},
                     Json{{"type", "Ring"},
                          {"nextRing", next.empty() ? Json(nullptr) : Json(s.RootName() + "/Rings/" + next)},
                          {"totalEnemies", -1}}});
    Json children = Json::array({visual, beam, celebrate});
    if (look == "ring") {
        Json inner = s.Piece("RingHole", "Cylinder", "water", 0, 1.5f, 0, 2.0f, 0.05f, 2.0f, 0, false, 0.3f);
        inner["rotation"] = MmVec(90, 0, 0);
        children.push_back(inner);
    }
    ring["children"] = children;
    s.Add("Rings", ring);
    return true;
}

}  // namespace levelgen
