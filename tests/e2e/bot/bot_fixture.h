#pragma once
// A level started as `nightblade --level N` would start it, with a BotRun on the engine, run
// at the fixed headless step until the bot's run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bot/bot_run.h"
#include "core/game_constants.h"
#include "core/game_constants_reset.h"
#include "game_setup.h"
#include "platform/app/app.h"
#include "platform/prefs/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define NB_BOT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define NB_BOT_SANITIZED 1
#endif
#endif
#ifndef NB_BOT_SANITIZED
#define NB_BOT_SANITIZED 0
#endif

/// A playthrough takes minutes of game time: ten times that under the sanitizers, which the
/// short runs of the same code already cover there.
#define NB_SKIP_LONG_UNDER_SANITIZERS()                                             \
    do {                                                                            \
        if (NB_BOT_SANITIZED) GTEST_SKIP() << "long playthrough: plain build only"; \
    } while (0)

class BotLevel : public ::testing::Test {
  protected:
    nb::test::TempDir dir;
    std::filesystem::path prefs = dir / "prefs.db";
    std::unique_ptr<nb::Engine> engine;
    BotRun* run = nullptr;

    /// The frame step the level is played at.
    float step = 1.0f / 60.0f;

    void Start(int level, LevelBot::Mode mode, float seconds, std::uint64_t seed = 1) {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::unlockedLevel = 0;
        nb::AppOptions o;
        o.headless = true;
        o.level = level;
        o.bot = true;
        o.seed = seed;
        engine = nb::CreateEngine(o, GameHooksForNightblade(), prefs);
        ASSERT_EQ(DirectStartScene(o, *nb::AppContext::Of(*engine)), "GamePlay");
        ASSERT_TRUE(engine->LoadSceneNow("GamePlay"));
        run = &engine->services().Emplace<BotRun>(*engine, mode, seconds);
    }
    /// Runs until the bot's run asks to stop or `until` says so.
    template <typename F>
    void Play(F&& until) {
        while (!engine->QuitRequested() && !until()) engine->Frame(step);
    }
    void Play() {
        Play([] { return false; });
    }
    void TearDown() override {
        engine.reset();
        nb::test::ResetGameConstants();
    }
};
