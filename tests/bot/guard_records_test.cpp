// The bot's per-guard records follow the guard, not the memory he lived in.
#include <gtest/gtest.h>

#include "bot/guard_records.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(GuardRecords, a_guard_created_in_a_destroyed_ones_slot_starts_afresh_and_the_gone_are_dropped) {
    nb::Engine engine;
    nb::GameObject* a = engine.activeScene().CreateObject("A");
    nb::GameObject* keep = engine.activeScene().CreateObject("Keep");
    GuardRecords<int> misses;
    misses[*a] = 5;
    misses[*keep] = 2;
    // Copied before the destroy, because `a` must not be read once the object is gone.
    const nb::Handle was = a->handle();
    engine.Destroy(a);
    engine.Frame(kDt);
    nb::GameObject* b = engine.activeScene().CreateObject("B");
    // Stops the test if the slot differs, since the zero expected next would then prove nothing
    // about reuse.
    ASSERT_EQ(b->handle().index, was.index) << "the freed slot is reused: the case to guard against";
    EXPECT_EQ(misses[*b], 0) << "not A's record";
    EXPECT_EQ(misses[*keep], 2);
    misses.Prune();
    // Reading misses[*b] above already made B's record, so two remain: B's 0 and Keep's 2.
    EXPECT_EQ(misses.size(), 2u) << "A's record is gone, B's and Keep's stay";
    engine.Destroy(keep);
    engine.Destroy(b);
    engine.Frame(kDt);
    misses.Prune();
    EXPECT_EQ(misses.size(), 0u);
}

}  // namespace
