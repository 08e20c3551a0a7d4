// [ambience] A mission's own sound: its track and the loop of its place fade in when the level
// is switched on, follow the player's two volumes, and hold still while the game does.
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/ambience/LevelSoundscape.h"
#include "game/world/volumes/WaterZone.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

// Runs a LevelSoundscape against the silent audio backend, which records the sounds it is asked to
// start. The fixture leaves the level inactive with its clips already set, so a test decides when
// sound begins by switching the level on and running frames. Checks then read the backend's start
// records and voices, or the soundscape's own two sources. The game is paused through the engine's
// timeScale, not by a call to the soundscape.
constexpr double kDt = 1.0 / 60.0;

AudioClipRef clip(const char* name) { return AudioClip::fromSamples(name, 1, 8000, std::vector<int16_t>(8000, 1000)); }

TEST(LevelSoundscape, FadeEasesFromSilenceToFullAndStaysThere) {
    // Each row is elapsed time, fade time and expected level. A negative time counts as not begun,
    // and a fade time of 0 means full at once, where a plain division would be 0/0.
    const float cases[][3] = {{0, 2, 0}, {1, 2, 0.5f}, {2, 2, 1}, {9, 2, 1}, {-1, 2, 0}, {0, 0, 1}};
    for (const auto& c : cases) EXPECT_NEAR(LevelSoundscape::fadeAt(c[0], c[1]), c[2], 1e-5f) << c[0];
    EXPECT_LT(LevelSoundscape::fadeAt(0.5f, 2), 0.25f) << "slow at first";
}

class SoundscapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioComponents();
        installAudio(engine, /*headless=*/true);
        audio = &Audio::of(engine);
        // The two volumes differ so that a source following the wrong one gives the wrong number.
        audio->musicVolume = 0.5f;
        audio->soundVolume = 0.8f;
        level = engine.createObject("Level4");
        level->setActive(false);  // as under "Levels" until the controller picks it
        scape = level->addComponent<LevelSoundscape>();
        scape->music = clip("music_mission.wav");
        scape->ambience = clip("ambience_harbour.wav");
    }
    const SilentAudioBackend::Record* started(const std::string& name) const {
        for (const auto& r : audio->silent()->starts())
            if (r.clip == name) return &r;
        return nullptr;
    }
    Engine engine;
    Audio* audio = nullptr;
    Object* level = nullptr;
    LevelSoundscape* scape = nullptr;
};

TEST_F(SoundscapeTest, PlaysOnlyOnceItsLevelIsOnThenFadesInToEachMix) {
    engine.runFrames(10, kDt);
    EXPECT_TRUE(audio->silent()->starts().empty()) << "a level that is not being played stays quiet";
    level->setActive(true);
    engine.runFrames(1, kDt);
    const auto* m = started("music_mission.wav");
    const auto* a = started("ambience_harbour.wav");
    ASSERT_TRUE(m && a);
    EXPECT_TRUE(m->loop && a->loop);
    EXPECT_FALSE(m->spatial || a->spatial);
    EXPECT_LT(m->volume, 0.01f) << "fades in rather than starting at full";
    // The 5 spare frames make up for the cast rounding down, so the fade is over when the volumes
    // are read.
    engine.runFrames(int(scape->fadeInTime / kDt) + 5, kDt);
    EXPECT_NEAR(audio->silent()->voice(m->id)->volume, scape->musicVolume * 0.5f, 1e-4f) << "music volume";
    EXPECT_NEAR(audio->silent()->voice(a->id)->volume, scape->ambienceVolume * 0.8f, 1e-4f) << "sound volume";
}

TEST_F(SoundscapeTest, HoldsWhileTheGameStandsStillAndGoesOnFromThere) {
    level->setActive(true);
    engine.runFrames(30, kDt);
    AudioSource* music = scape->musicSource();
    AudioSource* bed = scape->ambienceSource();
    ASSERT_TRUE(music && bed);
    const size_t starts = audio->silent()->starts().size();
    engine.time().timeScale = 0;  // the pause screen
    // These frames let the pause take hold before the position is read; the 30 after that show it
    // standing still.
    engine.runFrames(30, kDt);
    EXPECT_TRUE(music->isPaused() && bed->isPaused());
    const float at = music->time();
    engine.runFrames(30, kDt);
    EXPECT_FLOAT_EQ(music->time(), at);
    engine.time().timeScale = 1;
    engine.runFrames(2, kDt);
    EXPECT_FALSE(music->isPaused() || bed->isPaused());
    EXPECT_TRUE(music->isPlaying() && bed->isPlaying());
    EXPECT_GT(music->time(), at) << "picks up where it was";
    EXPECT_EQ(audio->silent()->starts().size(), starts) << "resumed, not restarted";
}

TEST_F(SoundscapeTest, TheLevelsWaterSilencesTheLoopAndAPauseDoesNotBringItBack) {
    Object* harbour = engine.createObject("Harbour");
    harbour->setParent(level, false);
    auto* water = harbour->addComponent<WaterZone>();
    level->setActive(true);
    engine.runFrames(2, kDt);
    AudioSource* bed = scape->ambienceSource();
    ASSERT_NE(bed, nullptr);
    // The test never fills this list: the soundscape has to find the zone under its level and add
    // its ambience source, once and without the music.
    ASSERT_EQ(water->aboveWaterAudioSources.size(), 1u);
    EXPECT_EQ(water->aboveWaterAudioSources[0].get(), bed);
    EXPECT_TRUE(bed->isPlaying());
    bed->pause();  // as the zone does when the camera goes under
    engine.time().timeScale = 0;
    engine.runFrames(5, kDt);
    // Coming out of the pause, the soundscape may resume only what it paused itself. The loop was
    // already paused, so resuming both sources would bring it back under water.
    engine.time().timeScale = 1;
    engine.runFrames(5, kDt);
    EXPECT_TRUE(bed->isPaused()) << "still under water after the pause";
    EXPECT_TRUE(scape->musicSource()->isPlaying());
}

}  // namespace
}  // namespace sl
