// [frontend][settings] The player's settings: each one reaches what it controls (sensitivity
// scales the look, invert flips it, the field of view reaches the sights, the volumes reach the
// audio backend, the cap paces the frames), they are kept under their own keys, and stored
// values that are missing, out of range or of the wrong type read as defaults with one log line.
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "game/frontend/GameSettings.h"
#include "game/weapons/Ironsights.h"
#include "player_fixture.h"

#include <limits>

namespace sl::test {
namespace {

// Fills in GameSettings, applies them to an engine and reads the effect back from the look, the
// sights, the running voices, the clock or the renderer. Tests that need a player or recorded
// sounds use this fixture; the others build a bare engine or store of their own. Those that
// install a local store clear it again with setStore(nullptr) before it goes out of scope. The
// last two tests need no engine and check only what save, load and clear do to a store.
struct Settings : ListeningPlayerWorld {
    // Turns the view with one frame of look input and returns the yaw and pitch it moved.
    Vec2 turnOnce(float x, float y) {
        const Vec2 before{look->rotationX, look->rotationY};
        input->lookX = x;
        input->lookY = y;
        frames(1);
        // The input component is off in this fixture, so nothing else zeroes the look fields; left
        // set, they would turn the view on later frames too.
        input->lookX = input->lookY = 0;
        return Vec2{look->rotationX, look->rotationY} - before;
    }
};

TEST_F(Settings, SensitivityScalesTheLookAndInvertFlipsOnlyTheVerticalLook) {
    floor();
    makePlayer({0, 0, 0});
    frames(2);
    const Vec2 base = turnOnce(0.5f, 0.5f);
    // A baseline of zero would make each scaled expectation zero as well, and the checks below
    // would pass without any turning.
    ASSERT_GT(base.x, 0);
    ASSERT_GT(base.y, 0);
    const struct {
        float sensitivity;
        bool invert;
        Vec2 factor;
    } cases[] = {{2.0f, false, {2, 2}}, {0.5f, false, {0.5f, 0.5f}}, {1.0f, true, {1, -1}}, {3.0f, true, {3, -3}}};
    for (const auto& c : cases) {
        GameSettings g;
        g.lookSensitivity = c.sensitivity;
        g.invertY = c.invert;
        g.apply(engine);
        // The factors are relative to the first baseline and do not build up over the rows: the
        // third expects 1, though 0.5 was applied just before it.
        const Vec2 moved = turnOnce(0.5f, 0.5f);
        EXPECT_NEAR(moved.x, base.x * c.factor.x, 1e-4f) << c.sensitivity << (c.invert ? " inverted" : "");
        EXPECT_NEAR(moved.y, base.y * c.factor.y, 1e-4f) << c.sensitivity << (c.invert ? " inverted" : "");
    }
}

TEST_F(Settings, FieldOfViewReachesTheSightsAndAimSensitivityTheAimedLook) {
    floor();
    makePlayer({0, 0, 0});
    Ironsights* sights = player->addComponent<Ironsights>();
    GameSettings g;
    g.fieldOfView = 90;
    g.aimSensitivity = 0.5f;
    g.apply(engine);
    // No frame runs after apply(), so it has to write to the sights and the look itself.
    EXPECT_FLOAT_EQ(sights->defaultFov, 90);
    EXPECT_GT(sights->sprintFov, 90) << "sprinting still widens the view";
    EXPECT_FLOAT_EQ(look->aimScale, 0.5f);
}

TEST_F(Settings, VolumesReachTheAudioBackendMusicAndSoundApart) {
    Object* o = engine.createObject("Speakers");
    auto* song = o->addComponent<AudioSource>();
    song->music = true;
    song->loop = true;
    song->clip = AudioClip::fromSamples("song", 1, 8000, std::vector<int16_t>(80000));
    auto* shot = o->addComponent<AudioSource>();
    shot->loop = true;
    shot->clip = AudioClip::fromSamples("shot", 1, 8000, std::vector<int16_t>(80000));
    frames(1);
    // Both sources play before the settings are applied, so the change has to reach voices already
    // running. Their 80000 samples at 8000 per second last 10 s, and they loop.
    song->play();
    shot->play();
    GameSettings g;
    g.musicVolume = 0.25f;
    g.soundVolume = 0.5f;
    g.apply(engine);
    frames(1);
    auto volumeOf = [&](const char* clip) {
        for (const auto& r : sounds->starts())
            if (r.clip == clip)
                if (const VoiceParams* v = sounds->voice(r.id)) return v->volume;
        // No real volume is -1, so a clip that never started or whose voice is gone fails the
        // comparison.
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(volumeOf("song"), 0.25f);
    EXPECT_FLOAT_EQ(volumeOf("shot"), 0.5f);
    const VoiceId free =
        Audio::of(engine).playAt(AudioClip::fromSamples("step", 1, 8000, std::vector<int16_t>(800)), {0, 0, 0}, 0.8f);
    ASSERT_NE(sounds->voice(free), nullptr);
    EXPECT_FLOAT_EQ(sounds->voice(free)->volume, 0.4f) << "one-shots in the world follow the sound volume";
}

TEST(SettingsFrameCap, TheCapMakesAShortFrameWaitForItsShare) {
    // The wait is the frame's share less the time already spent: 16.7 - 4 = 12.7 ms at a cap of
    // 60. A frame of 50 ms is past its share and waits 0, and a cap of 0 means no wait at all.
    const struct {
        double elapsed, cap, wait;
    } cases[] = {{0.004, 60, 1.0 / 60 - 0.004},
                 {0.004, 30, 1.0 / 30 - 0.004},
                 {0.004, 120, 1.0 / 120 - 0.004},
                 {0.05, 60, 0},
                 {0.004, 0, 0}};
    for (const auto& c : cases) EXPECT_NEAR(frameLimitWait(c.elapsed, c.cap), c.wait, 1e-9) << c.cap;
    Engine engine;
    Store s;
    setStore(&s);
    GameSettings g;
    g.frameCap = 30;
    g.apply(engine);
    EXPECT_FLOAT_EQ(engine.time().maxFrameRate, 30);
    setStore(nullptr);
}

TEST(SettingsQuality, AChosenLevelReachesTheRendererAndAnUnchosenOneLeavesTheCommandLinesLevel) {
    Engine engine;
    Store s;
    setStore(&s);
    Renderer& r = installRenderer(engine, true);
    r.setQuality(Quality::Medium);  // as --quality medium would
    GameSettings g;
    g.quality = 0;
    g.apply(engine);
    EXPECT_EQ(r.quality(), Quality::Medium) << "a profile that never chose keeps the command line's";
    g.save(s);
    // g holds quality 0 in both calls and only the save in between differs, so apply() has to go
    // by the installed store to tell a chosen level from an unchosen one.
    g.apply(engine);
    EXPECT_EQ(r.quality(), Quality::Low);
    EXPECT_EQ(r.currentQuality().shadowMapSize, 0) << "low has no shadows";
    uninstallRenderer(engine);
    setStore(nullptr);
}

TEST(SettingsStore, ValuesRoundTripUnderTheirOwnKeysAndResetRemovesThem) {
    Store s;
    GameSettings g;
    g.lookSensitivity = 1.7f;
    g.invertY = true;
    g.fieldOfView = 82;
    g.quality = 0;
    g.frameCap = 120;
    g.leftHanded = true;
    g.save(s);
    EXPECT_EQ(s.pendingWrites(), 0u) << "saved with a flush";
    EXPECT_EQ(GameSettings::load(s), g);
    size_t ours = 0;
    s.forEach([&](std::string_view key, std::string_view) {
        EXPECT_EQ(key.substr(0, 9), "settings.") << key;
        ++ours;
    });
    // Nine keys though only six fields were set above, so save() also writes the ones left at
    // their defaults.
    EXPECT_EQ(ours, 9u);
    GameSettings::clear(s);
    EXPECT_EQ(GameSettings::load(s), GameSettings{});
}

TEST(SettingsStore, BadStoredValuesReadAsDefaultsWithOneLogLine) {
    Store s;
    s.setFloat("settings.lookSensitivity", 40.0f);                                // out of range
    s.setInt("settings.fieldOfView", 75);                                         // wrong type
    s.setFloat("settings.musicVolume", std::numeric_limits<float>::quiet_NaN());  // not a number
    s.setString("settings.invertY", "yes");                                       // wrong type
    s.setInt("settings.frameCap", 45);                                            // not offered
    s.setInt("settings.quality", 3);                                              // no such level
    s.setFloat("settings.soundVolume", 0.3f);                                     // fine
    log::Capture capture;
    const GameSettings g = GameSettings::load(s);
    GameSettings want;
    want.soundVolume = 0.3f;
    // Each bad value falls back on its own, and the valid 0.3 beside them is kept.
    EXPECT_EQ(g, want);
    // Six bad values share one line, so that line has to name each of their keys.
    EXPECT_EQ(capture.count("settings:"), 1u);
    for (const char* k : {"lookSensitivity", "fieldOfView", "musicVolume", "invertY", "frameCap", "quality"})
        EXPECT_TRUE(capture.contains(k)) << k;
    EXPECT_FALSE(capture.contains("soundVolume"));
    capture.clear();
    EXPECT_EQ(GameSettings::load(Store{}), GameSettings{});
    EXPECT_EQ(capture.count("settings:"), 0u) << "a fresh profile is not a fault";
}

}  // namespace
}  // namespace sl::test
