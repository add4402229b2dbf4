// Every voice-over shows its words while it plays, unless the user's settings turn subtitles
// off; the settings key is read and written without losing the rest of the file.
#include <fstream>

#include <nlohmann/json.hpp>

#include "audio/sound_manager.h"
#include "level/flow/gameplay_fixture.h"
#include "level/subtitles.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"

using namespace nb;
using namespace nb::test;

namespace {

class SubtitlesTest : public GamePlayTest {
  protected:
    // Belongs to the loaded scene, so it has to be looked up again after a restart.
    Subtitles* subtitles = nullptr;
    void StartLevel() {
        Start(0);
        subtitles = engine->Find("Subtitles")->GetComponent<Subtitles>();
        Frame();
    }
    bool CaptionUp() { return subtitles->label->gameObject().activeInHierarchy(); }
    const std::string& Words() { return subtitles->label->text; }
};

TEST_F(SubtitlesTest, every_voice_over_shows_its_words_for_as_long_as_it_plays) {
    StartLevel();
    SoundManager& sound = Sound();
    // Every clip the voice-over table can pick has words of its own.
    for (const auto* list : {&sound.fightExpressionsVO, &sound.playerAlertsVO, &sound.gotHitSounds,
                             &sound.deathSound, &sound.helpMeVO, &sound.terrifiedVO})
        for (const auto& clip : *list) EXPECT_FALSE(Subtitles::WordsOf(clip.path).empty()) << clip.path;

    for (int id = 0; id <= 7; ++id) {
        SCOPED_TRACE(id);
        // Waits for silence and for the caption to go, so the words read below belong to this id
        // and not to an earlier voice.
        ASSERT_TRUE(RunUntil([&] { return !sound.isVoiceOverPlaying && !CaptionUp(); }, 5));
        sound.PlayVoiceOverSound(id);
        Frame();
        ASSERT_TRUE(CaptionUp());
        EXPECT_EQ(Words(), Subtitles::WordsOf(sound.VoiceOverAudioSource->clip.path));
        // A clip shorter than minSeconds keeps its caption up for minSeconds instead.
        const float length = std::max(sound.VoiceOverAudioSource->clip->length(), subtitles->minSeconds);
        // The two samples lie about 0.2 s either side of the expected end: for a length of 2 s,
        // the caption is still up near 1.8 s and gone near 2.2 s.
        Run(length - 0.2f);
        EXPECT_TRUE(CaptionUp()) << "up while the voice plays";
        Run(0.4f);
        EXPECT_FALSE(CaptionUp()) << "and gone after it";
    }
    sound.PlayVoiceOverSound(9);  // selects no clip: no caption either
    Frame();
    EXPECT_FALSE(CaptionUp());
}

TEST_F(SubtitlesTest, the_settings_key_turns_them_off_and_is_saved_beside_the_other_settings) {
    const auto file = dir / "settings.json";
    EXPECT_TRUE(Subtitles::EnabledInSettings(file)) << "no file: on";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the next line reads it.
    std::ofstream(file) << R"({"controls": {"buttons": {}}, "volume": 0.5})";
    EXPECT_TRUE(Subtitles::EnabledInSettings(file)) << "no key: on";
    ASSERT_TRUE(Subtitles::SaveEnabled(file, false));
    EXPECT_FALSE(Subtitles::EnabledInSettings(file));
    // Read back with the JSON library directly, so the check on the other keys does not depend on
    // the Subtitles code.
    const auto kept = nlohmann::json::parse(std::ifstream(file));
    EXPECT_EQ(kept["volume"], 0.5);
    EXPECT_TRUE(kept.contains("controls"));
    EXPECT_EQ(kept[Subtitles::kSettingsKey], false);

    // A broken file is neither trusted nor overwritten.
    std::ofstream(file, std::ios::trunc) << R"({"subtitles": false, )";
    LogCapture log;
    // The text does contain "subtitles": false, but since it cannot be parsed as a whole, the
    // default of on applies.
    EXPECT_TRUE(Subtitles::EnabledInSettings(file));
    EXPECT_FALSE(Subtitles::SaveEnabled(file, true));
    // One line from the failed read and one from the refused save.
    EXPECT_EQ(log.Count("Subtitles:"), 2);
    std::ifstream in(file);
    // Compared as raw text, since the file must keep its exact content and cannot be parsed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"({"subtitles": false, )");

    std::ofstream(file, std::ios::trunc) << R"({"subtitles": "no"})";
    EXPECT_TRUE(Subtitles::EnabledInSettings(file)) << "a value that is not a bool: on";
}

TEST_F(SubtitlesTest, a_restarted_level_still_shows_them) {
    StartLevel();
    hud->RestartLevel();
    // A restart passes through the Loading scene, so both changes are awaited in order; waiting
    // for GamePlay alone would succeed at once in the old scene.
    ASSERT_TRUE(RunUntil([&] { return SceneName() == "Loading"; }, 2));
    ASSERT_TRUE(RunUntil([&] { return SceneName() == "GamePlay"; }, 5));
    // The pointers taken from the old scene are stale after the reload and must be fetched again
    // before use.
    Bind();
    subtitles = engine->Find("Subtitles")->GetComponent<Subtitles>();
    Frame();
    ASSERT_TRUE(RunUntil([&] { return !Sound().isVoiceOverPlaying; }, 5));
    Sound().PlayVoiceOverSound(4);
    Frame();
    EXPECT_TRUE(CaptionUp()) << "the new scene's subtitles took the voice-overs over";
}

TEST_F(SubtitlesTest, switched_off_no_caption_shows) {
    StartLevel();
    // Switches off this component directly, without the settings file; the same id 4 does bring up
    // a caption in the tests above.
    subtitles->showSubtitles = false;
    Sound().PlayVoiceOverSound(4);
    Frame();
    EXPECT_FALSE(CaptionUp());
}

}  // namespace
