// The bot's wins do not hang on one run: each story level played with another seed (other
// waits, other strolls) at a 50 fps step. The run's clock counts the frames' own step.
#include "bot_fixture.h"

namespace {

struct Variant {
    int level;
    std::uint64_t seed;
};

class BotVariants : public BotLevel, public ::testing::WithParamInterface<Variant> {};

TEST_P(BotVariants, another_seed_at_50_fps_still_wins_the_level) {
    NB_SKIP_LONG_UNDER_SANITIZERS();
    step = 1.0f / 50.0f;
    Start(GetParam().level, LevelBot::Mode::Complete, 300, GetParam().seed);
    Play();
    EXPECT_EQ(run->result(), BotRun::Result::Completed) << run->Verdict();
    std::printf("%s\n", run->Verdict().c_str());
}

INSTANTIATE_TEST_SUITE_P(Levels, BotVariants,
                         ::testing::Values(Variant{1, 7}, Variant{2, 5}, Variant{3, 1}, Variant{3, 11},
                                           Variant{4, 3}),
                         [](const auto& v) {
                             return "level" + std::to_string(v.param.level) + "s" +
                                    std::to_string(v.param.seed);
                         });

}  // namespace
