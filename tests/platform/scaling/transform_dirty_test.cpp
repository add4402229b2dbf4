// World matrices of a deep chain stay right whatever mix of writes and reads reaches it: marking
// stops at nodes that are already dirty, so a read in between must never leave a stale node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"

using namespace nb;

namespace {

// Nodes are numbered from 0, the root, to 7, the leaf. Step::node indexes the chain without a
// bounds check, so the tables below must stay under this depth.
constexpr int kDepth = 8;

// One operation on one node of the chain. Read is the only kind that writes nothing, which is why
// the version check below leaves it out.
struct Step {
    enum Kind { Move, Turn, Scale, WorldMove, Read, Reparent } kind;
    int node;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

/// The world matrix from the local values alone, root first (what the cache must agree with).
Mat4 Expected(const Transform& t) {
    // Scale is applied first, then rotation, then translation. Only local values are used, so a
    // stale cached world matrix cannot leak into the expected result.
    const Mat4 local = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                       glm::scale(Mat4(1.0f), t.localScale());
    // Recurses to the root, putting each parent's matrix on the left of its child's.
    return t.parent() ? Expected(*t.parent()) * local : local;
}

// Compares element by element, column first as glm stores them, and carries on after a mismatch so
// that one run reports all the wrong entries.
void ExpectNear(const Mat4& a, const Mat4& b, const std::string& where) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], 1e-4f) << where << " [" << c << "][" << r << "]";
}

TEST(TransformDirty, deep_chain_is_right_after_any_mix_of_parent_and_child_writes) {
    using S = Step;
    const Case cases[] = {
        {"parent then child, no read", {{S::Move, 0}, {S::Move, 5}, {S::Turn, 2}}},
        {"child read, then parent moves twice", {{S::Read, 7}, {S::Move, 1}, {S::Move, 0}, {S::Read, 7}}},
        {"leaf written before its ancestors", {{S::Move, 7}, {S::Turn, 6}, {S::Scale, 3}, {S::Move, 0}}},
        {"read the middle between writes",
         {{S::Move, 0}, {S::Read, 4}, {S::Turn, 0}, {S::Read, 2}, {S::Move, 3}}},
        {"world writes under moving parents",
         {{S::Turn, 0}, {S::WorldMove, 6}, {S::Move, 2}, {S::WorldMove, 7}}},
        {"re-parented mid chain", {{S::Read, 7}, {S::Reparent, 5}, {S::Move, 0}, {S::Turn, 1}}},
        {"every node in turn, reads after each",
         {{S::Move, 0}, {S::Read, 7}, {S::Move, 1}, {S::Read, 6}, {S::Move, 2}, {S::Read, 5}, {S::Move, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        std::vector<Transform*> chain;
        GameObject* spare = engine.activeScene().CreateObject("Spare");
        // The offset of 3 in y gives a re-parented node a clearly different parent matrix, so a
        // matrix left over from the old parent would show.
        spare->transform().SetLocalPosition({0, 3, 0});
        for (int i = 0; i < kDepth; ++i) {
            GameObject* go = engine.activeScene().CreateObject("N" + std::to_string(i),
                                                               chain.empty() ? nullptr : chain.back());
            go->transform().SetLocalPosition({1, 0, 0});
            // Node i is turned by 10 * i degrees, from 0 at the root to 70 at the leaf, so the
            // nodes' matrices differ and one used in place of another is noticed.
            go->transform().SetLocalRotation(AngleAxis(10.0f * static_cast<float>(i), Vec::up));
            chain.push_back(&go->transform());
        }
        // Marking stops at nodes that are already dirty, so the steps must start from clean ones
        // for the first write to have to travel down to the leaf.
        for (Transform* t : chain) (void)t->position();  // all clean to start with
        // Grows by 0.5 before each step, so the first uses 1.5 and a Move then adds (0.15, 0.2,
        // -0.3). Repeated steps thus write new values; equal ones may leave the version unchanged,
        // as the last test shows for SetLocalPose.
        float k = 1;
        for (const Step& s : c.steps) {
            Transform& t = *chain[static_cast<std::size_t>(s.node)];
            // Taken before the step, because the check afterwards compares against it.
            const std::uint64_t leafVersion = chain.back()->version();
            k += 0.5f;
            switch (s.kind) {
                case Step::Move:
                    t.SetLocalPosition(t.localPosition() + Vec3{0.1f * k, 0.2f, -0.3f});
                    break;
                case Step::Turn:
                    t.SetLocalRotation(AngleAxis(7 * k, Vec3{0, 0, 1}) * t.localRotation());
                    break;
                case Step::Scale:
                    t.SetLocalScale(Vec3{1 + 0.1f * k, 1, 1});
                    break;
                case Step::WorldMove:
                    t.SetPosition({k, 2 * k, 0});
                    break;
                case Step::Read:
                    (void)t.position();
                    break;
                case Step::Reparent:
                    // Takes the node and everything below it out of the chain. In the row that
                    // re-parents node 5, the later writes to nodes 0 and 1 no longer reach the
                    // leaf, so the version check skips them.
                    t.SetParent(&spare->transform(), false);
                    break;
            }
            // A write to the leaf or anything above it changes the leaf's version, read or not.
            if (s.kind != Step::Read && chain.back()->IsChildOf(t)) {
                EXPECT_NE(chain.back()->version(), leafVersion) << "step on node " << s.node;
            }
        }
        // Matrices are compared only after the last step: reading them between steps would clean
        // the nodes and destroy the mix of dirty and clean that the row sets up.
        for (int i = 0; i < kDepth; ++i)
            ExpectNear(chain[static_cast<std::size_t>(i)]->localToWorldMatrix(),
                       Expected(*chain[static_cast<std::size_t>(i)]), "node " + std::to_string(i));
    }
}

// The version tells real changes from repeated writes: the second identical pose leaves it alone,
// and changing just z from 3 to 4 moves it on.
TEST(TransformDirty, a_pose_written_with_its_old_values_marks_nothing) {
    Engine engine;
    Transform& t = engine.activeScene().CreateObject("Bone")->transform();
    t.SetLocalPose({1, 2, 3}, AngleAxis(30, Vec::up), {1, 1, 1});
    const std::uint64_t v = t.version();
    t.SetLocalPose({1, 2, 3}, AngleAxis(30, Vec::up), {1, 1, 1});
    EXPECT_EQ(t.version(), v);
    t.SetLocalPose({1, 2, 4}, AngleAxis(30, Vec::up), {1, 1, 1});
    EXPECT_NE(t.version(), v);
    // Bone has no parent, so its world z equals the local z just written.
    EXPECT_NEAR(t.position().z, 4, 1e-6f);
}

}  // namespace
