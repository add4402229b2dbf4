// Climbing in the training yard's climb ground: hanging on ledges, shimmying to an end and
// round a corner, pulling up onto a roof, climbing a wall and a wall area, dropping off, and
// searches that find nothing to climb.
#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "yard_run.h"

namespace climbtest {
namespace {

using S = HeroCtrl::ClimbState;
using B = HeroCtrl::BaseState;

/// Keys held for a while, optionally with a tap of climb or jump at its start.
struct Step {
    // Pressed together before the tap and released once the step's run is over. An empty list
    // makes a step of waiting, which lets a move finish before the next key.
    std::vector<KeyCode> hold;
    float seconds;
    // None means no tap. With {{W}, 0.3f, E} he already has W down when climb is tapped.
    KeyCode tap = KeyCode::None;
};

// One row of the table: a start pose, steps played in order, and the state he must be in
// afterwards. Rows are filled by position, so a new field has to go at the end with a default, or
// every row needs changing.
struct ClimbCase {
    // Also becomes the test's name suffix, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    Vec3 start;
    // Degrees. 0 faces +z, as from z 31.4 to the ledge face at z 32; 270 faces -x, as from x 1.1
    // to the tower's east face at x 0.5.
    float yaw;
    std::vector<Step> steps;
    // Besides being compared itself, this decides whether the body must be kinematic and which
    // animator controller must be in use.
    B mode;
    S climb;
    /// Name of the climbable object in use at the end ("" for none).
    const char* holding;
    /// Where he ends, checked on the axes that are not NaN.
    Vec3 at;
    // NaN skips the check, for rows that give kNone or leave the field out.
    float yawAtEnd = NAN;
    // gtest finds this by argument lookup and prints the row's name in messages; without it a
    // failure would show the struct's raw bytes.
    friend void PrintTo(const ClimbCase& c, std::ostream* os) { *os << c.name; }
};

// Marks an axis or angle that a row does not judge. It has to be tested with isnan, because NaN
// compares unequal even to itself.
constexpr float kNone = NAN;

class Climbs : public YardRun, public ::testing::WithParamInterface<ClimbCase> {};

// Compares one axis unless the row left it open. The NaN test must come first, since EXPECT_NEAR
// against NaN fails whatever he did. The pull-up row, for example, leaves z open, so only its x
// and y are judged.
void Expect(float want, float got, float tol, const char* what) {
    if (!std::isnan(want)) {
        EXPECT_NEAR(got, want, tol) << what;
    }
}

// Plays the row's steps, lets him settle, then checks that state, held object, body, pose and
// animator controller all agree. The checks are EXPECTs, so one failing row reports everything
// that is off at once.
TEST_P(Climbs, end_where_the_climb_takes_him) {
    const ClimbCase& c = GetParam();
    Place(c.start, c.yaw);
    // Each step lets go of its keys before the next begins. The corner row thus holds W with a
    // climb tap for 0.3 s, waits 1.5 s, holds D for 3 s and waits 2.5 s.
    for (const Step& s : c.steps) {
        for (KeyCode k : s.hold) Key(k, true);
        // The tap comes after the keys are down because from the ground a climb needs the stick
        // deflected, as the row with the stick at rest shows. Once he hangs, the pull-up row taps
        // climb with nothing held.
        if (s.tap != KeyCode::None) Tap(s.tap);
        Run(s.seconds);
        for (KeyCode k : s.hold) Key(k, false);
    }
    // The open-ground row ends with W held, so this is its only time to come to a stop before the
    // checks.
    Run(0.2f);
    EXPECT_EQ(hero->baseState, c.mode);
    EXPECT_EQ(hero->climbState, c.climb);
    EXPECT_EQ(CurName(), c.holding);
    // Comparing for equality tests both directions: a climb that leaves the body dynamic fails,
    // and so does a row back on the ground whose body was left kinematic.
    EXPECT_EQ(Kinematic(), c.mode == B::Climb) << "the body is kinematic exactly while he climbs";
    const Vec3 p = Position();
    Expect(c.at.x, p.x, 0.12f, "x");
    // Height is held tighter than x and z because it follows from the edge. On the south ledge 3.4
    // - 2.12 gives 1.28, so anything from 1.22 to 1.34 passes.
    Expect(c.at.y, p.y, 0.06f, "y");
    Expect(c.at.z, p.z, 0.12f, "z");
    if (!std::isnan(c.yawAtEnd)) {
        // The remainder folds the difference into -180..180: a yaw of 359.8 against 0 gives -0.2
        // instead of 359.8, and -90 counts as 270.
        EXPECT_NEAR(std::remainder(Yaw() - c.yawAtEnd, 360.0f), 0.0f, 0.5f);
    }
    // Back on the ground the base controller has to be in place again; a row that ends hanging
    // must still have the climb one. Both compare the object itself, so another controller with
    // equal contents would not pass.
    if (c.mode == B::Base) {
        EXPECT_TRUE(hero->Grounded());
        EXPECT_EQ(hero->a->runtimeAnimatorController().get(), hero->animCtrl.baseC.get());
    } else {
        EXPECT_EQ(hero->a->runtimeAnimatorController().get(), hero->animCtrl.climb.get());
    }
}

// Short names keep the table readable. The trailing underscore in S_ keeps it apart from S, the
// alias for the climb states.
const KeyCode W = KeyCode::W, A = KeyCode::A, S_ = KeyCode::S, D = KeyCode::D, E = KeyCode::E,
              Space = KeyCode::Space;

// Ledges: the south ledge of the ledge block runs x -27..-21 at 3.4 m on the face z 32 and
// meets the east ledge (face x -21, z 31.9..35.7) at the corner; the shed's roof edge is at
// 3.6 m, the overhang's edge at 4.0 m (z 33.5), the tower's climb wall tops out at 7 m and its
// climb area (east face x 0.5) at 6 m. A hanging hero's feet are 2.12 below the edge and 0.2
// out from it.
INSTANTIATE_TEST_SUITE_P(TrainingYard, Climbs,
                         ::testing::Values(ClimbCase{"hang_on_a_ledge",
                                                     {-24, 0, 31.4f},
                                                     0,
                                                     {{{W}, 0.3f, E}, {{}, 2.0f}},
                                                     B::Climb,
                                                     S::Edge,
                                                     "climbObject",
                                                     {-24, 3.4f - 2.12f, 31.8f},
                                                     0},
                                           ClimbCase{"shimmy_right_round_the_corner",
                                                     {-22.2f, 0, 31.4f},
                                                     0,
                                                     {{{W}, 0.3f, E}, {{}, 1.5f}, {{D}, 3.0f}, {{}, 2.5f}},
                                                     B::Climb,
                                                     S::Edge,
                                                     "climbObject",
                                                     {-21 + 0.2f, 3.4f - 2.12f, kNone},
                                                     270},
                                           ClimbCase{"shimmy_left_off_the_end_drops_him",
                                                     {-26, 0, 31.4f},
                                                     0,
                                                     {{{W}, 0.3f, E}, {{}, 1.5f}, {{A}, 2.5f}, {{}, 1.5f}},
                                                     B::Base,
                                                     S::None,
                                                     "",
                                                     {kNone, 0, kNone},
                                                     0},
                                           ClimbCase{"pull_up_onto_the_roof",
                                                     {-15.5f, 0, 31.4f},
                                                     0,
                                                     {{{W}, 0.3f, E}, {{}, 1.5f}, {{}, 2.5f, E}},
                                                     B::Base,
                                                     S::None,
                                                     "",
                                                     {-15.5f, 3.6f, kNone},
                                                     0},
                                           ClimbCase{"hang_from_an_overhang",
                                                     {-8.5f, 0, 32.9f},
                                                     0,
                                                     {{{W}, 0.3f, E}, {{}, 2.0f}},
                                                     B::Climb,
                                                     S::Edge,
                                                     "climbObjectOh",
                                                     {-8.5f, 4.0f - 2.12f, 33.3f},
                                                     0},
                                           ClimbCase{"climb_the_wall_and_over_the_top",
                                                     {-1.5f, 0, 31.4f},
                                                     0,
                                                     {{{W}, 6.5f, E}, {{}, 1.0f}, {{}, 2.5f, E}},
                                                     B::Base,
                                                     S::None,
                                                     "",
                                                     {-1.5f, 7.0f, kNone},
                                                     0},
                                           ClimbCase{"climb_a_wall_area_to_its_top_and_hang",
                                                     {1.1f, 0, 34},
                                                     270,
                                                     {{{W}, 5.0f, E}, {{}, 1.0f}},
                                                     B::Climb,
                                                     S::Edge,
                                                     "climbArea",
                                                     {0.7f, 6.0f - 2.12f, 34},
                                                     270},
                                           ClimbCase{"let_go_of_a_wall_area",
                                                     {1.1f, 0, 34},
                                                     270,
                                                     {{{W}, 5.0f, E}, {{}, 1.0f}, {{}, 1.5f, Space}},
                                                     B::Base,
                                                     S::None,
                                                     "",
                                                     {kNone, 0, kNone},
                                                     270},
                                           ClimbCase{"step_back_down_a_wall_area",
                                                     {1.1f, 0, 34},
                                                     270,
                                                     {{{W}, 0.3f, E}, {{}, 1.2f}, {{S_}, 0.3f}, {{}, 1.0f}},
                                                     B::Base,
                                                     S::None,
                                                     "",
                                                     {kNone, 0, kNone},
                                                     kNone},
                                           ClimbCase{"nothing_to_climb_in_the_open",
                                                     {0, 0, 20},
                                                     0,
                                                     {{{W}, 0.5f, E}},
                                                     B::Base,
                                                     S::None,
                                                     "",
                                                     {kNone, 0, kNone}},
                                           ClimbCase{"climb_with_the_stick_at_rest_does_nothing",
                                                     {-24, 0, 31.4f},
                                                     0,
                                                     {{{}, 0.5f, E}},
                                                     B::Base,
                                                     S::None,
                                                     "",
                                                     {-24, 0, 31.4f}}),
                         [](const ::testing::TestParamInfo<ClimbCase>& p) {
                             // Names each test after its row, so a single climb can be picked with
                             // a filter and stays the same when rows are reordered.
                             return std::string(p.param.name);
                         });

// Cases that need an object of their own or a look at the frames in between, which the table's
// rows cannot express.
class ClimbEdges : public YardRun {};

// Builds a ledge that is in reach but has no height, then asks for a climb. He must stay on the
// ground in his normal state, and the refusal must be logged once.
TEST_F(ClimbEdges, a_climbable_object_with_a_zero_size_shape_is_refused_with_one_log_line) {
    nb::GameObject& ledge = *engine->activeScene().CreateObject("climbObject");
    ledge.SetLayer(9);
    // Same height as the yard's south ledge and 0.6 m ahead of the start at z 19.4, the distance
    // the ledge row uses, so only the shape can be the reason for refusing.
    ledge.transform().SetPositionAndRotation({0, 3.4f, 20}, nb::kIdentity);
    ledge.transform().SetLocalScale({2, 1, 1});
    // The zero height survives any scale: with 2, 1, 1 the box measures 2 by 0 by 0.1.
    ledge.AddComponent<nb::BoxCollider>()->SetSize({1, 0, 0.1f});
    Place({0, 0, 19.4f});
    // Created after he is placed and just before the keys, so the count covers the climb attempt.
    nb::LogCapture log;
    Key(W, true);
    Tap(E);
    Run(1.0f);
    Key(W, false);
    Run(0.3f);
    int lines = 0;
    // Counts by a piece of the message, so unrelated lines do not matter, but rewording the log
    // message must keep "zero-size".
    for (const auto& l : log.Lines())
        if (l.text.find("zero-size") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    // A refused climb must leave nothing half done: normal state, dynamic body, feet on the
    // ground.
    EXPECT_EQ(hero->baseState, B::Base);
    EXPECT_FALSE(Kinematic());
    EXPECT_TRUE(hero->Grounded());
}

// Hangs him on the south ledge, then jumps with the stick pulled back. The jump has to show up in
// the base state, after he has left the ledge.
TEST_F(ClimbEdges, jumping_off_with_the_stick_deflected_jumps_once_airborne) {
    Place({-24, 0, 31.4f});
    Key(W, true);
    Tap(E);
    Run(0.3f);
    Key(W, false);
    Run(1.5f);
    ASSERT_EQ(hero->climbState, S::Edge);
    // Held before the tap, so the stick is already deflected when the jump is read.
    Key(S_, true);
    Tap(Space);
    bool jumped = false;
    Run(1.0f, [&] {
        // Latched on every call, since the flag may be down again by the end of the run. It counts
        // only together with the base state, so a Jump raised while he still hangs is not enough.
        jumped = jumped || (hero->baseState == B::Base && hero->a->GetBool("Jump"));
        // Returning true would end the run early; false keeps it going for the full second.
        return false;
    });
    Key(S_, false);
    EXPECT_TRUE(jumped);
    // Read with jumped, this shows that the jump happened and that the request did not stay set
    // behind it.
    EXPECT_FALSE(hero->jumpOffNext);
    EXPECT_EQ(hero->baseState, B::Base);
}

}  // namespace
}  // namespace climbtest
