#include "arena_lines.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "template_numbers.h"

namespace levelgen {

// Named, not anonymous: the unity build joins this file with the builder's.
namespace arena_lines {

using Json = PieceSink::Json;

/// One box: centre, size and turn about the vertical axis.
struct Shape {
    std::string group;  // "Environment" or "Props"
    std::string name;
    std::string mat;
    float x = 0, y = 0, z = 0;
    float sx = 1, sy = 1, sz = 1;
    float yaw = 0;
    bool solid = false;
};

/// A seat: where a bystander stands (its feet) and the way it faces (toward the middle).
struct Seat {
    float x = 0, y = 0, z = 0, yaw = 0;
    int tier = 0;
};

constexpr float kArenaPi = 3.14159265f;
/// The widest angle one segment of a tier spans: finer reads as round from the floor.
constexpr float kSegmentDeg = 10.0f;
/// Rig looks the crowd cycles through, so it does not read as one person copied.
const char* const kCrowdLooks[] = {"bystander", "male", "female"};

float Rad(float deg) {
    return deg * kArenaPi / 180.0f;
}

/// A box whose bottom sits at `bottom`, centred on (x, z) and turned by `yaw`.
Shape Box(const std::string& group, const std::string& name, const std::string& mat, float x, float z,
          float bottom, float sx, float sy, float sz, float yaw, bool solid) {
    return Shape{group, name, mat, x, bottom + sy / 2, z, sx, sy, sz, yaw, solid};
}

/// A box placed at angle `deg` and radius `r` round (cx, cz), its length across the radius.
Shape RadialBox(const std::string& group, const std::string& name, const std::string& mat, float cx, float cz,
                float deg, float r, float bottom, float across, float height, float depth, bool solid) {
    return Box(group, name, mat, cx + std::sin(Rad(deg)) * r, cz + std::cos(Rad(deg)) * r, bottom, across,
               height, depth, deg, solid);
}

/// A box in the local frame of (x, z) turned by yaw.
Shape LocalBox(const std::string& group, const std::string& name, const std::string& mat, float x, float z,
               float yaw, float lx, float lz, float bottom, float sx, float sy, float sz, bool solid) {
    const float a = Rad(yaw);
    return Box(group, name, mat, x + lx * std::cos(a) + lz * std::sin(a),
               z - lx * std::sin(a) + lz * std::cos(a), bottom, sx, sy, sz, yaw, solid);
}

void Check(const PieceSink& line, const StandsArc& s) {
    if (s.tiers < 1) line.Fail("stands need at least one tier");
    if (s.inner <= 0) line.Fail("stands need a positive inner radius");
    if (!(s.to > s.from) || s.to - s.from > 360.0f)
        line.Fail("stands run from a smaller to a larger angle, at most 360 degrees round");
    if (s.base < 0) line.Fail("the podium wall's height is not negative");
}

/// Tier `i`'s seat radius and the height of its top.
float SeatRadius(const StandsArc& s, int i) {
    return s.inner + kTierDepth * (static_cast<float>(i) + 0.5f);
}
float TierTop(const StandsArc& s, int i) {
    return s.base + kTierRise * static_cast<float>(i + 1);
}
int TierCapacity(const StandsArc& s, int i) {
    const float length = SeatRadius(s, i) * Rad(s.to - s.from);
    return std::max(0, static_cast<int>(std::floor(length / kSeatSpacing)));
}

std::vector<Shape> RoyalBox(const std::string& name, float x, float z, float yaw, float base) {
    constexpr float w = 7.0f, d = 5.0f;
    std::vector<Shape> out;
    const auto box = [&](const std::string& part, const std::string& mat, float lx, float lz, float bottom,
                         float sx, float sy, float sz, bool solid) {
        out.push_back(LocalBox(solid ? "Environment" : "Props", name + "_" + part, mat, x, z, yaw, lx, lz,
                               bottom, sx, sy, sz, solid));
    };
    // A solid plinth up to the floor, so the box closes the gap in the stands it stands in.
    box("Plinth", "stone_dark", 0, 0, 0, w, base, d, true);
    box("Floor", "stone", 0, 0, base, w + 0.2f, 0.3f, d + 0.2f, true);
    box("Carpet", "cloth_red", 0, 0.3f, base + 0.3f, w - 1.0f, 0.02f, d - 1.2f, false);
    box("BackWall", "stone_dark", 0, d / 2 - 0.25f, base + 0.3f, w, 4.2f, 0.5f, true);
    box("Balustrade", "stone", 0, -d / 2 + 0.15f, base + 0.3f, w, 1.0f, 0.3f, true);
    box("Drape", "cloth_red", 0, -d / 2 - 0.03f, base - 0.6f, w - 0.8f, 1.6f, 0.04f, false);
    box("DrapeTrim", "gold", 0, -d / 2 - 0.05f, base + 0.9f, w - 0.6f, 0.12f, 0.05f, false);
    for (float sx : {-1.0f, 1.0f}) {
        const char side = sx < 0 ? 'L' : 'R';
        box(fmt::format("Post{}", side), "gold", sx * (w / 2 - 0.3f), -d / 2 + 0.3f, base + 0.3f, 0.25f, 3.5f,
            0.25f, false);
        box(fmt::format("Banner{}", side), "cloth_red", sx * (w / 2 - 1.4f), -d / 2 - 0.08f, base + 1.5f,
            1.0f, 2.2f, 0.05f, false);
        box(fmt::format("BannerCrest{}", side), "gold", sx * (w / 2 - 1.4f), -d / 2 - 0.12f, base + 2.6f,
            0.4f, 0.4f, 0.04f, false);
    }
    box("Canopy", "cloth_red", 0, 0, base + 3.8f, w + 0.6f, 0.25f, d + 0.4f, false);
    box("CanopyFringe", "gold", 0, -d / 2 - 0.2f, base + 3.6f, w + 0.6f, 0.22f, 0.06f, false);
    // The empty throne: the king has come down to fight.
    box("Throne", "gold", 0, 1.2f, base + 0.3f, 1.2f, 0.55f, 0.9f, true);
    box("ThroneBack", "gold", 0, 1.6f, base + 0.85f, 1.2f, 1.7f, 0.2f, false);
    box("ThroneCushion", "cloth_red", 0, 1.15f, base + 0.85f, 1.0f, 0.12f, 0.75f, false);
    return out;
}

/// The stands' pieces.
std::vector<Shape> BuildStands(const StandsArc& s) {
    std::vector<Shape> out;
    const float span = s.to - s.from;
    const int segments = std::max(1, static_cast<int>(std::ceil(span / kSegmentDeg - 1e-4f)));
    const float step = span / static_cast<float>(segments);
    const float halfTan = std::tan(Rad(step) / 2);
    const float outer = s.inner + kTierDepth * static_cast<float>(s.tiers);
    const float top = TierTop(s, s.tiers - 1);
    for (int j = 0; j < segments; ++j) {
        const float a = s.from + step * (static_cast<float>(j) + 0.5f);
        // The podium wall the arena floor ends at, with a coping the front row leans on.
        out.push_back(RadialBox("Environment", fmt::format("{}_Podium{}", s.name, j), "stone_dark", s.x, s.z,
                                a, s.inner - 0.3f, 0, 2 * s.inner * halfTan + 0.06f, s.base + 0.9f, 0.6f,
                                true));
        out.push_back(RadialBox("Props", fmt::format("{}_Coping{}", s.name, j), "stone", s.x, s.z, a,
                                s.inner - 0.3f, s.base + 0.9f, 2 * s.inner * halfTan + 0.1f, 0.12f, 0.8f,
                                false));
        // Each tier is solid down to the ground, so the stands read as masonry from behind too.
        for (int i = 0; i < s.tiers; ++i) {
            const float rOut = s.inner + kTierDepth * static_cast<float>(i + 1);
            out.push_back(RadialBox("Environment", fmt::format("{}_Tier{}_{}", s.name, i, j),
                                    i % 2 == 0 ? s.mat : "stone", s.x, s.z, a, SeatRadius(s, i), 0,
                                    2 * rOut * halfTan + 0.06f, TierTop(s, i), kTierDepth, true));
        }
        out.push_back(RadialBox("Environment", fmt::format("{}_BackWall{}", s.name, j), s.mat, s.x, s.z, a,
                                outer + 0.3f, 0, 2 * (outer + 0.6f) * halfTan + 0.06f, top + 1.6f, 0.6f,
                                true));
    }
    // Cheek walls close both ends of the arc, so a gap between two stands is a passage.
    for (float end : {s.from, s.to}) {
        if (span >= 360.0f) break;
        Shape cheek = RadialBox("Environment", fmt::format("{}_Cheek{}", s.name, end == s.from ? 'A' : 'B'),
                                s.mat, s.x, s.z, end, (s.inner - 0.6f + outer + 0.6f) / 2, 0, 0.5f,
                                top + 1.6f, outer - s.inner + 1.2f, true);
        out.push_back(cheek);
    }
    return out;
}

/// How many the stands seat.
int Capacity(const StandsArc& s) {
    int n = 0;
    for (int i = 0; i < s.tiers; ++i) n += TierCapacity(s, i);
    return n;
}

/// `count` seats over the tiers and the arc, evenly and the same every run.
std::vector<Seat> CrowdSeats(const PieceSink& line, const StandsArc& s, int count) {
    const int capacity = Capacity(s);
    if (count < 1) line.Fail("a crowd has at least one bystander");
    if (count > capacity) line.Fail(fmt::format("{} seats {} at most, not {}", s.name, capacity, count));
    // Each tier takes its share of the crowd; what rounding leaves goes to the front rows.
    std::vector<int> perTier(static_cast<std::size_t>(s.tiers));
    int placed = 0;
    for (int i = 0; i < s.tiers; ++i) {
        perTier[static_cast<std::size_t>(i)] = count * TierCapacity(s, i) / capacity;
        placed += perTier[static_cast<std::size_t>(i)];
    }
    for (int i = 0; placed < count; i = (i + 1) % s.tiers) {
        if (perTier[static_cast<std::size_t>(i)] < TierCapacity(s, i)) {
            ++perTier[static_cast<std::size_t>(i)];
            ++placed;
        }
    }
    std::vector<Seat> seats;
    const float span = s.to - s.from;
    for (int i = 0; i < s.tiers; ++i) {
        const int k = perTier[static_cast<std::size_t>(i)];
        for (int n = 0; n < k; ++n) {
            // Rows are staggered and nudged a little, the same way every run.
            const float stagger = i % 2 == 0 ? 0.0f : 0.25f;
            const float nudge = static_cast<float>((n * 7 + i * 3) % 5 - 2) * 0.04f;
            const float a =
                s.from + span * (static_cast<float>(n) + 0.5f + stagger * (n + 1 < k ? 1.0f : 0.0f)) /
                             static_cast<float>(k);
            const float r = SeatRadius(s, i) + nudge;
            seats.push_back(Seat{s.x + std::sin(Rad(a)) * r, TierTop(s, i), s.z + std::cos(Rad(a)) * r,
                                 RoundMm(std::fmod(a + 180.0f, 360.0f)), i});
        }
    }
    return seats;
}

}  // namespace arena_lines

bool ArenaLines::Build(PieceSink& line) {
    using namespace arena_lines;
    const std::string& command = line.Word(0);
    std::vector<Shape> shapes;
    if (command == "stands") {
        StandsArc s;
        s.name = line.Word(1);
        s.mat = line.Mat(2);
        s.x = line.Num(3);
        s.z = line.Num(4);
        s.inner = line.Num(5);
        s.tiers = line.Whole(6);
        s.from = line.Num(7);
        s.to = line.Num(8);
        s.base = line.Num(9, 0.0f);
        Check(line, s);
        shapes = BuildStands(s);
        if (!stands_.emplace(s.name, s).second) line.Fail("stands " + s.name + " placed twice");
    } else if (command == "crowd") {
        const std::string& name = line.Word(1);
        const std::string& standsName = line.Word(2);
        const auto it = stands_.find(standsName);
        if (it == stands_.end()) line.Fail("no stands named " + standsName + " before this line");
        int k = 0;
        for (const Seat& seat : CrowdSeats(line, it->second, line.Whole(3))) {
            ++k;
            line.Add("Crowd", Json{{"prefab", "prefabs/Bystander"},
                                   {"name", fmt::format("{}_{}", name, k)},
                                   {"position", MmVec(seat.x, seat.y + line.Storey(), seat.z)},
                                   {"rotation", MmVec(0, seat.yaw, 0)},
                                   {"override", Json{{"Rig", Json{{"variant", kCrowdLooks[k % 3]}}}}}});
        }
    } else if (command == "royalbox") {
        shapes = RoyalBox(line.Word(1), line.Num(2), line.Num(3), line.Num(4), line.Num(5, 2.0f));
    } else {
        return false;
    }
    for (const Shape& s : shapes)
        line.Add(s.group, line.Piece(s.name, "Box", s.mat, s.x, s.y + line.Storey(), s.z, s.sx, s.sy, s.sz,
                                     s.yaw, s.solid, 0));
    return true;
}

}  // namespace levelgen
