// The canal and what crosses it or leads out of it: the water with its quays and bed, the
// slipways a swimmer climbs out by, bridges and plain ramps.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "piece_sink.h"
#include "template_numbers.h"

namespace levelgen {

// Named, not anonymous: the unity build joins this file with the builder's.
namespace canal_lines {

using Json = PieceSink::Json;

constexpr float kPi = 3.14159265f;
/// The water stands this far below the banks, so a swimmer's head clears a bridge's deck.
constexpr float kFreeboard = 0.8f;
constexpr float kQuay = 0.5f;
/// A swimmer wades up a slipway no steeper than this, and the navmesh takes a ramp up to 45°.
constexpr float kSlipwayMaxSlope = 24.0f;
constexpr float kRampMaxSlope = 40.0f;
/// A bridge's walkway between its parapets: what stays on the navmesh once the bake has kept an
/// agent of radius 0.35 off both parapets at 0.3 m cells.
constexpr float kBridgeMinWidth = 2.2f;

/// Keeps an object's colliders out of the navmesh bake (water beds, slipways).
void OffNavMesh(Json& o) {
    o["components"].push_back(Json{{"type", "NavMeshModifier"}, {"ignore", true}});
}

/// A slab tilted to rise `rise` over `run` along local +z of `yaw`, its top surface starting at
/// (x, base, z). Returns the object (collider included when `solid`).
Json Slope(PieceSink& s, const std::string& name, const std::string& mat, float x, float base, float z,
           float width, float run, float rise, float yaw, float thick, bool solid) {
    const float angle = std::atan2(rise, run);
    const float len = std::hypot(run, rise);
    const float a = yaw * kPi / 180.0f;
    // Centre of the slab: the middle of its top surface, half its thickness down the normal.
    const float lz = run / 2 + std::sin(angle) * thick / 2;
    const float y = base + rise / 2 - std::cos(angle) * thick / 2;
    Json o = s.Piece(name, "Box", mat, x + lz * std::sin(a), y, z + lz * std::cos(a), width, thick, len, yaw,
                     solid, 0);
    o["rotation"] = MmVec(-angle * 180.0f / kPi, yaw, 0);
    return o;
}

/// `canal NAME x0 z0 x1 z1 depth`: the cut x0..x1 by z0..z1 below the banks (at the storey),
/// lined with quays, `depth` of water in it, a "WaterTrigger" filling the water.
void Canal(PieceSink& s) {
    const std::string& name = s.Word(1);
    const float x0 = std::min(s.Num(2), s.Num(4)), x1 = std::max(s.Num(2), s.Num(4));
    const float z0 = std::min(s.Num(3), s.Num(5)), z1 = std::max(s.Num(3), s.Num(5));
    const float depth = s.Num(6);
    if (depth < 1.9f) s.Fail("a canal one swims in is at least 1.9 m deep");
    if (x1 - x0 < 3 * kQuay || z1 - z0 < 3 * kQuay) s.Fail("a canal is wider than its quays");
    const float bank = s.Storey(), surface = bank - kFreeboard, bed = surface - depth;
    const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2, w = x1 - x0, d = z1 - z0;
    // The canal object stands at the centre of the cut at bank height; its parts are local.
    Json children = Json::array();
    Json floor =
        s.Piece(name + "_Bed", "Box", "stone_dark", 0, bed - bank - 0.25f, 0, w, 0.5f, d, 0, true, 0);
    OffNavMesh(floor);
    children.push_back(floor);
    const float qh = bank - bed;
    for (float side : {-1.0f, 1.0f}) {
        children.push_back(s.Piece(fmt::format("{}_Quay{}", name, side < 0 ? 'S' : 'N'), "Box", "stone", 0,
                                   -qh / 2, side * (d - kQuay) / 2, w, qh, kQuay, 0, true, 0));
        children.push_back(s.Piece(fmt::format("{}_Quay{}", name, side < 0 ? 'W' : 'E'), "Box", "stone",
                                   side * (w - kQuay) / 2, -qh / 2, 0, kQuay, qh, d - 2 * kQuay, 0, true, 0));
    }
    s.Add("Environment", Json{{"name", name}, {"position", MmVec(cx, bank, cz)}, {"children", children}});
    // Coping stones along the edges and the water itself: seen, not solid.
    for (float side : {-1.0f, 1.0f})
        s.Add("Props",
              s.Piece(fmt::format("{}_Coping{}", name, side < 0 ? 'S' : 'N'), "Box", "stone_dark", cx,
                      bank + 0.03f, cz + side * (d / 2 - kQuay / 2), w, 0.06f, kQuay + 0.1f, 0, false, 0));
    s.Add("Props", s.Piece(name + "_Water", "Box", "water", cx, surface - 0.02f, cz, w - 2 * kQuay, 0.04f,
                           d - 2 * kQuay, 0, false, 0));
    s.Add("Triggers",
          Json{{"name", "WaterTrigger"},
               {"layer", 2},
               {"position", MmVec(cx, (bed + surface) / 2, cz)},
               {"components",
                Json::array({Json{{"type", "BoxCollider"},
                                  {"isTrigger", true},
                                  {"size", MmVec(w - 2 * kQuay, surface - bed, d - 2 * kQuay)}}})}});
}

/// `slipway NAME CANAL x width run north|south`: a ramp against one quay of the canal, from its
/// bed at x up to the bank at x + run (run < 0 rises toward -x), with a landing at the top.
void Slipway(PieceSink& s) {
    const std::string& name = s.Word(1);
    const Json* canal = s.Find("Environment", s.Word(2));
    if (!canal || !canal->contains("children")) s.Fail("no canal named " + s.Word(2) + " before this line");
    const Json& bedPiece = (*canal)["children"][0];
    const float cx = (*canal)["position"][0], bank = (*canal)["position"][1], cz = (*canal)["position"][2];
    const float w = bedPiece["scale"][0], d = bedPiece["scale"][2];
    const float bed = bank + bedPiece["position"][1].get<float>() + 0.25f;
    const float x = s.Num(3), width = s.Num(4), run = s.Num(5);
    const std::string& side = s.Word(6);
    if (side != "north" && side != "south") s.Fail("a slipway lies along the north or south quay");
    const float rise = bank - bed;
    const float slope = std::atan2(rise, std::abs(run)) * 180.0f / kPi;
    if (slope > kSlipwayMaxSlope)
        s.Fail(fmt::format("a slipway rises at most {}° (this one {:.1f}°)", kSlipwayMaxSlope, slope));
    const float water = d - 2 * kQuay;
    if (width > water / 2) s.Fail("a slipway leaves at least half the canal's width to swim in");
    constexpr float kLanding = 1.5f;
    const float dir = run > 0 ? 1.0f : -1.0f;
    const float from = std::min(x, x + run + dir * kLanding), to = std::max(x, x + run + dir * kLanding);
    if (from < cx - w / 2 + kQuay - 0.01f || to > cx + w / 2 - kQuay + 0.01f)
        s.Fail("a slipway and its landing lie inside the canal");
    const float sgn = side == "north" ? 1.0f : -1.0f;
    const float z = cz + sgn * (d / 2 - kQuay - width / 2);
    // Local +z of the ramp points along the run.
    const float yaw = run > 0 ? 90.0f : -90.0f;
    Json ramp = Slope(s, name, "stone", x, bed, z, width, std::abs(run), rise, yaw, 0.6f, true);
    OffNavMesh(ramp);
    s.Add("Environment", ramp);
    const float top = x + run + dir * kLanding / 2;
    Json landing = s.Piece(name + "_Landing", "Box", "stone", top, (bed + bank) / 2, z, kLanding, rise, width,
                           0, true, 0);
    OffNavMesh(landing);
    s.Add("Environment", landing);
}

/// `bridge NAME MAT x z width span [yaw]`: a deck at the storey's height with a parapet each
/// side, spanning along local +z; `width` is the walkway between the parapets.
void Bridge(PieceSink& s) {
    const std::string& name = s.Word(1);
    const std::string& mat = s.Mat(2);
    const float x = s.Num(3), z = s.Num(4), width = s.Num(5), span = s.Num(6), yaw = s.Num(7, 0);
    if (width < kBridgeMinWidth)
        s.Fail(fmt::format("a bridge's walkway is at least {} m wide", kBridgeMinWidth));
    if (span < 1) s.Fail("a bridge spans at least 1 m");
    const float top = s.Storey(), a = yaw * kPi / 180.0f;
    const auto at = [&](float lx) { return std::pair{x + lx * std::cos(a), z - lx * std::sin(a)}; };
    constexpr float kDeck = 0.3f, kParapet = 0.3f, kParapetH = 0.9f;
    s.Add("Environment", s.Piece(name + "_Deck", "Box", mat, x, top - kDeck / 2, z, width + 2 * kParapet,
                                 kDeck, span, yaw, true, 0));
    for (float side : {-1.0f, 1.0f}) {
        auto [px, pz] = at(side * (width / 2 + kParapet / 2));
        s.Add("Environment", s.Piece(fmt::format("{}_Parapet{}", name, side < 0 ? 'L' : 'R'), "Box", mat, px,
                                     top + kParapetH / 2, pz, kParapet, kParapetH, span, yaw, true, 0));
        // A darker string course under the deck's edge and a cap on the parapet.
        auto [fx, fz] = at(side * (width / 2 + kParapet));
        s.Add("Props", s.Piece(fmt::format("{}_Fascia{}", name, side < 0 ? 'L' : 'R'), "Box", "stone_dark",
                               fx, top - kDeck - 0.15f, fz, 0.12f, 0.3f, span, yaw, false, 0));
        s.Add("Props",
              s.Piece(fmt::format("{}_Cap{}", name, side < 0 ? 'L' : 'R'), "Box", "stone_dark", px,
                      top + kParapetH + 0.04f, pz, kParapet + 0.08f, 0.08f, span + 0.1f, yaw, false, 0));
    }
}

/// `ramp NAME MAT x z width run rise [yaw] [hidden]`: a slab rising `rise` over `run` along local
/// +z from the storey's height at (x, z); `hidden` keeps only its collider (a tread ramp laid
/// over a stair, so the navmesh and the feet see one slope).
void Ramp(PieceSink& s) {
    const std::string& name = s.Word(1);
    const std::string& mat = s.Mat(2);
    const float x = s.Num(3), z = s.Num(4), width = s.Num(5), run = s.Num(6), rise = s.Num(7);
    float yaw = 0;
    bool hidden = false;
    for (std::size_t i = 8; i < s.Count(); ++i) {
        if (s.Word(i) == "hidden")
            hidden = true;
        else
            yaw = s.Num(i);
    }
    if (run <= 0) s.Fail("a ramp runs forward");
    const float slope = std::atan2(rise, run) * 180.0f / kPi;
    if (std::abs(slope) > kRampMaxSlope)
        s.Fail(fmt::format("a ramp rises at most {}° (this one {:.1f}°)", kRampMaxSlope, slope));
    Json o = Slope(s, name, mat, x, s.Storey(), z, width, run, rise, yaw, 0.4f, true);
    if (hidden) {
        Json& comps = o["components"];
        comps.erase(comps.begin());  // the mesh renderer
    }
    s.Add("Environment", o);
}

}  // namespace canal_lines

bool BuildCanalLine(PieceSink& sink) {
    using namespace canal_lines;
    const std::string& c = sink.Word(0);
    if (c == "canal")
        Canal(sink);
    else if (c == "slipway")
        Slipway(sink);
    else if (c == "bridge")
        Bridge(sink);
    else if (c == "ramp")
        Ramp(sink);
    else
        return false;
    return true;
}

}  // namespace levelgen
