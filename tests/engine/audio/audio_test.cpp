// [audio] sources, one-shots and the listener on the silent backend; clips from files; real
// mixing through OpenAL Soft's loopback device.
#include "engine/audio/audio.h"
#include "engine/audio/sound_reader.h"
#include "engine/content/art_dir.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace sl {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A tone of `seconds` at 440 Hz.
AudioClipRef tone(const char* name, float seconds, int channels = 1) {
    const int rate = 22050;
    // Room for whole frames: half a second at 22050 Hz is 11025 frames, and twice as many samples
    // when there are two channels.
    std::vector<int16_t> s(size_t(seconds * rate) * size_t(channels));
    // Samples are interleaved. The integer division gives samples 0 and 1 of a stereo clip the
    // same frame number, so both channels carry the same tone.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(12000 * std::sin(2 * kPi * 440.0f * float(i / size_t(channels)) / float(rate)));
    return AudioClip::fromSamples(name, channels, rate, std::move(s));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioComponents();
        installAudio(engine, /*headless=*/true);
        // This backend plays nothing and records what it is asked to start, which is what most
        // tests below read. The engine's audio owns it; the fixture only borrows the pointer.
        silent = Audio::of(engine).silent();
        ASSERT_NE(silent, nullptr);
    }
    void step(int n = 1) { engine.runFrames(n, kFrame); }
    // The returned source has no clip yet. Each test sets the clip and its settings first and then
    // calls play(), since a start records the values of that moment.
    AudioSource* source(const char* name, Vec3 at = {0, 0, 0}) {
        Object* o = engine.createObject(name);
        o->setPosition(at);
        return o->addComponent<AudioSource>();
    }

    Engine engine;
    SilentAudioBackend* silent = nullptr;
};

TEST_F(AudioTest, OneShotAtAPointOutlivesTheObjectThatAskedForIt) {
    Object* enemy = engine.createObject("Enemy");
    enemy->setPosition({3, 0, 4});
    AudioClipRef die = tone("enemy_die.wav", 0.5f);
    // The position is read while the enemy still exists. The voice keeps the point itself and no
    // link to the object, which is why it can outlive it.
    VoiceId id = playClipAt(die, enemy->position(), 0.8f);
    engine.destroy(enemy);
    step();
    ASSERT_EQ(silent->starts().size(), 1u);
    const auto& r = silent->starts()[0];
    EXPECT_EQ(r.clip, "enemy_die.wav");
    EXPECT_EQ(r.position, Vec3(3, 0, 4));
    EXPECT_FLOAT_EQ(r.volume, 0.8f);
    EXPECT_TRUE(r.oneShot);
    EXPECT_TRUE(silent->active(id)) << "still sounding after the enemy is gone";
    // With the frame above this makes 31, about 0.52 s, just past the end of the 0.5 s clip.
    step(30);
    EXPECT_FALSE(silent->active(id)) << "and done once the clip has played";
}

TEST_F(AudioTest, SourceOneShotsRunOnWhenTheSourceIsDestroyed) {
    AudioSource* gun = source("Gun");
    gun->volume = 0.5f;
    // A scale above 1 is allowed: 0.5 * 1.8 gives a volume of 0.9.
    gun->playOneShot(tone("shot.wav", 0.3f), 1.8f);
    ASSERT_EQ(silent->starts().size(), 1u);
    EXPECT_FLOAT_EQ(silent->starts()[0].volume, 0.9f) << "the volume scale multiplies the source's volume";
    EXPECT_EQ(silent->starts()[0].source, "Gun");
    // The id is copied out now, because `gun` must not be used once its object is destroyed.
    VoiceId id = silent->starts()[0].id;
    engine.destroy(&gun->object());
    step();
    EXPECT_TRUE(silent->active(id));
}

TEST_F(AudioTest, ThreeDSourceReportsAndFollowsItsPosition) {
    AudioSource* s = source("Water", {1, 2, 3});
    s->spatial = true;
    s->loop = true;
    s->clip = tone("underwater.wav", 0.2f);
    s->play();
    ASSERT_EQ(silent->starts().size(), 1u);
    EXPECT_TRUE(silent->starts()[0].spatial);
    EXPECT_EQ(silent->starts()[0].position, Vec3(1, 2, 3));
    s->object().setPosition({-5, 0, 7});
    // The voice learns the new position during a frame, not inside setPosition().
    step();
    EXPECT_EQ(s->position(), Vec3(-5, 0, 7));
    const VoiceParams* v = silent->voice(silent->starts()[0].id);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->position, Vec3(-5, 0, 7)) << "the voice moved with its object";
    // One second is five times the length of the 0.2 s clip, so it must have started over several
    // times.
    step(60);
    EXPECT_TRUE(s->isPlaying()) << "a looping clip keeps playing";
}

TEST_F(AudioTest, PlayPauseStopAndEnd) {
    AudioSource* s = source("Music");
    s->clip = tone("song.wav", 0.5f);
    s->play();
    step();
    EXPECT_TRUE(s->isPlaying());
    s->pause();
    // The pause lasts a second, twice the length of the clip. If paused time counted, the clip
    // would be over when it resumes.
    step(60);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    s->unPause();
    step();
    EXPECT_TRUE(s->isPlaying()) << "paused time did not count";
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    s->play();
    // 31 frames are just over the clip's 0.5 s, counted from the new play().
    step(31);
    EXPECT_FALSE(s->isPlaying()) << "a clip that is not looped ends";
    // Only the two play() calls count as starts; unPause() goes on with the voice that was already
    // there.
    EXPECT_EQ(silent->starts().size(), 2u);
}

TEST_F(AudioTest, PitchChangesHowLongAClipLasts) {
    AudioSource* s = source("Fire");
    s->clip = tone("shot.wav", 0.5f);
    s->pitch = 2;
    s->play();
    // At pitch 2 the 0.5 s clip lasts 0.25 s, or 15 frames, so 16 are enough. At normal pitch it
    // would still be playing.
    step(16);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(silent->starts().back().pitch, 2.0f);
}

TEST_F(AudioTest, DisablingTheSourceStopsItsClip) {
    AudioSource* s = source("Music");
    s->clip = tone("song.wav", 5);
    s->play();
    step();
    s->setEnabled(false);
    // No frame has run since the source was disabled, so its voice has to stop at once.
    EXPECT_FALSE(s->isPlaying());
    log::Capture cap;
    // A disabled source refuses to play and logs why, so that a silent object can be explained
    // from the log.
    s->play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(cap.contains("AudioSource is disabled"));
    s->setEnabled(true);  // playOnAwake: enabling starts the clip again
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, ListenerOnTheCameraIsWhereTheBackendHears) {
    Object* cam = engine.createObject("Main Camera");
    cam->setPosition({0, 1.7f, -2});
    cam->addComponent<AudioListener>();
    // The backend is told where the listener is during a frame, so the test needs one after the
    // camera is placed.
    step();
    EXPECT_EQ(silent->listenerPosition(), Vec3(0, 1.7f, -2));
}

TEST_F(AudioTest, SourcesWorkWithoutAnInstalledService) {
    // A second engine on which installAudio() was never called. Components must still work there,
    // for example in tests or tools that do not set up sound.
    Engine bare;
    Object* o = bare.createObject("Button");
    auto* s = o->addComponent<AudioSource>();
    s->clip = tone("click.wav", 0.1f);
    s->play();
    ASSERT_NE(Audio::of(bare).silent(), nullptr) << "a silent service appears on first use";
    EXPECT_EQ(Audio::of(bare).silent()->starts().size(), 1u);
}

// Clips from files and scene data.
class AudioClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioComponents();
        saved = assetsDir();
        dir = std::filesystem::temp_directory_path() / ("sl_audio_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "audio" / "sfx");
        // The file is written before the assets folder is switched to this directory, so nothing
        // can look it up too early.
        writeWav(dir / "audio" / "sfx" / "click.wav", 0.25f);
        setAssetsDir(dir.string());
    }
    void TearDown() override {
        setAssetsDir(saved);
        std::filesystem::remove_all(dir);
    }
    static void writeWav(const std::filesystem::path& p, float seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
        // Every sample is the constant 1000, since only the length matters to these tests. 0.25 s
        // gives 5512 whole frames, a shade short, which the length checks allow for.
        writeSound(p, 22050, 1, std::vector<short>(size_t(seconds * 22050), 1000), format);
    }
    // Interleaved samples into a new file; false (and a test failure) when it cannot be written.
    static bool writeSound(const std::filesystem::path& p, int rate, int channels, const std::vector<short>& s,
                           int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
        // EXPECT instead of ASSERT, since the function returns a bool; the early return below then
        // keeps a null handle away from libsndfile.
        EXPECT_NE(f, nullptr) << p;
        if (!f) return false;
        // sf_writef_short() counts frames, not samples, so the sample count is divided by the
        // channels. Passing the full size for a stereo file would read past the end of the buffer.
        sf_writef_short(f, s.data(), sf_count_t(s.size() / size_t(channels)));
        // Closing completes the file. Without it a reader could find an unfinished header or
        // stream.
        sf_close(f);
        return true;
    }
    std::string saved;
    std::filesystem::path dir;
    Engine engine;
};

TEST_F(AudioClipFiles, ClipFieldLoadsAndSharesTheFile) {
    std::string error;
    const char* scene = R"({"name": "Menu", "components": [
        {"type": "AudioSource", "clip": "sfx/click.wav", "playOnAwake": false}]})";
    Object* a = buildFromText(engine, scene, error);
    ASSERT_NE(a, nullptr) << error;
    // The same file, written with its "audio/" folder this time. Both spellings have to lead to
    // one clip.
    Object* b = buildFromText(engine, R"({"name": "Other", "components": [
        {"type": "AudioSource", "clip": "audio/sfx/click.wav"}]})",
                              error);
    ASSERT_NE(b, nullptr) << error;
    const AudioClipRef& ca = a->getComponent<AudioSource>()->clip;
    ASSERT_TRUE(ca);
    EXPECT_NEAR(ca.length(), 0.25f, 1e-3);
    EXPECT_EQ(ca.name(), "sfx/click.wav");
    // Comparing the pointers, not the contents, is what proves that the two sources share a single
    // decoded clip.
    EXPECT_EQ(ca.get(), b->getComponent<AudioSource>()->clip.get()) << "decoded once";
}

TEST_F(AudioClipFiles, OggVorbisDecodes) {
    writeWav(dir / "audio" / "song.ogg", 0.5f, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::string error;
    auto clip = AudioClip::load(dir.string(), "song.ogg", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
    EXPECT_EQ(clip->sampleRate, 22050);
}

TEST_F(AudioClipFiles, APackagedRecordingOfTheSameNameReplacesTheStandInWhenItDecodes) {
    // The art folder is a setting for the whole process. It is put back before the first ASSERT on
    // the loaded clips, so a failure there cannot leave it changed for later tests.
    const std::string savedArt = artDir();
    const auto art = dir / "art";
    std::filesystem::create_directories(art / "audio" / "sfx");
    writeWav(dir / "audio" / "sfx" / "shot.wav", 0.25f);
    writeWav(art / "audio" / "sfx" / "shot.ogg", 0.5f, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    writeWav(dir / "audio" / "sfx" / "step.wav", 0.25f);
    {
        std::FILE* f = std::fopen((art / "audio" / "sfx" / "step.ogg").c_str(), "wb");
        // This file exists under the right name but cannot be decoded, which must not cost the
        // game a sound that it has.
        std::fputs("not a sound", f);
        std::fclose(f);
    }
    setArtDir(art.string());
    // The packaged file keeps the folder and base name and takes the extension .ogg, which is
    // added when the name has none.
    EXPECT_EQ(AudioClip::packagedName("sfx/shot.wav"), "sfx/shot.ogg");
    EXPECT_EQ(AudioClip::packagedName("noext"), "noext.ogg");
    std::string error;
    auto shot = AudioClip::load(dir.string(), "sfx/shot.wav", error);
    auto step = AudioClip::load(dir.string(), "sfx/step.wav", error);
    auto click = AudioClip::load(dir.string(), "sfx/click.wav", error);
    setArtDir(savedArt);
    ASSERT_TRUE(shot && step && click) << error;
    EXPECT_NEAR(shot->length(), 0.5f, 0.01f) << "the recording plays";
    EXPECT_EQ(shot->name, "sfx/shot.wav") << "under the name the scenes use";
    EXPECT_NEAR(step->length(), 0.25f, 0.01f) << "a recording that does not decode leaves the stand-in";
    EXPECT_NEAR(click->length(), 0.25f, 0.01f) << "no recording: the stand-in";
}

TEST_F(AudioClipFiles, ARecordingThatArrivesLaterReplacesTheStandInFromThenOn) {
    // The browser fetches the recordings after the splash has loaded its stand-ins.
    const std::string savedArt = artDir();
    const auto art = dir / "art";
    std::filesystem::create_directories(art / "audio");
    writeWav(dir / "audio" / "theme.wav", 0.25f);
    setArtDir(art.string());
    std::string error;
    auto early = AudioClip::load(dir.string(), "theme.wav", error);
    ASSERT_NE(early, nullptr) << error;
    EXPECT_FALSE(early->packaged);
    // Asking too early is harmless: the same clip comes back, so a caller can ask again at any
    // time.
    EXPECT_EQ(AudioClip::upgraded(early), early) << "nothing better yet";
    writeWav(art / "audio" / "theme.ogg", 0.5f, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    auto later = AudioClip::upgraded(early);
    auto again = AudioClip::load(dir.string(), "theme.wav", error);
    setArtDir(savedArt);
    ASSERT_TRUE(later && again) << error;
    EXPECT_TRUE(later->packaged);
    EXPECT_NEAR(later->length(), 0.5f, 0.01f);
    EXPECT_EQ(later->name, "theme.wav");
    EXPECT_EQ(again, later) << "and every load after shares it";
    // A clip that already is the recording is returned as it is.
    EXPECT_EQ(AudioClip::upgraded(later), later);
}

TEST_F(AudioClipFiles, BadClipsAreContentErrorsNamingTheFile) {
    std::filesystem::create_directories(dir / "audio");
    {
        std::FILE* f = std::fopen((dir / "audio" / "junk.ogg").c_str(), "wb");
        std::fputs("not a sound", f);
        std::fclose(f);
    }
    struct Case {
        const char* clip;
        const char* message;
    };
    const Case cases[] = {
        {"\"sfx/missing.wav\"", "audio/sfx/missing.wav: cannot be opened"},
        {"\"junk.ogg\"", "audio/junk.ogg: cannot be opened"},
        {"\"../../etc/passwd\"", "stays inside it"},
        {"3", "expected an audio clip path"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The clip text goes into the JSON unquoted, so the cases bring their own quotes. That
        // lets the last case pass the number 3 where a path is expected.
        std::string scene =
            std::string(R"({"name": "S", "components": [{"type": "AudioSource", "clip": )") + c.clip + "}]}";
        EXPECT_EQ(buildFromText(engine, scene, error), nullptr) << c.clip;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The error must also name the field, so that an author finds the place in the scene as
        // well as the file.
        EXPECT_NE(error.find("clip"), std::string::npos) << error;
    }
}

// Long sounds stream from their file instead of being decoded whole.
class StreamedClips : public AudioClipFiles {
protected:
    // A mono file whose frame i holds the value i % 20000 + 1000: every frame says where it was.
    std::filesystem::path ramp(const char* name, size_t frames, int rate = 8000) {
        const auto p = dir / "audio" / name;
        std::vector<short> s(frames);
        // The values run from 1000 to 20999, which fits a short and is never 0, so inserted
        // silence would show. They repeat only after 20000 frames, so in a shorter file every
        // frame is unique.
        for (size_t i = 0; i < frames; ++i) s[i] = short(i % 20000 + 1000);
        writeSound(p, rate, 1, s);
        return p;
    }
};

TEST_F(StreamedClips, ALongClipKeepsItsFileNotItsSamples) {
    // 12 s against 2 s for the other file: the limit for streaming lies somewhere between them.
    ramp("song.wav", 12 * 8000);
    ramp("blip.wav", 2 * 8000);
    std::string error;
    auto song = AudioClip::load(dir.string(), "song.wav", error);
    auto blip = AudioClip::load(dir.string(), "blip.wav", error);
    ASSERT_TRUE(song && blip) << error;
    EXPECT_TRUE(song->streamed());
    // A streamed clip has no samples in memory, so code that reads `samples` must look at
    // streamed() first. The length is known all the same.
    EXPECT_TRUE(song->samples.empty()) << "nothing decoded ahead of play";
    EXPECT_NEAR(song->length(), 12.0f, 1e-3);
    EXPECT_FALSE(blip->streamed()) << "a short sound is decoded whole";
    EXPECT_EQ(blip->frames(), 2u * 8000u);
}

TEST_F(StreamedClips, ALoopingStreamRunsOnAcrossTheSeamWithoutAGapOrARepeat) {
    const size_t n = 5003;  // not a multiple of any piece size below
    const auto file = ramp("loop.wav", n);
    // The sizes cover different seams: many small pieces, one just short of the file, exactly the
    // file, and 12000 frames, where a single fill has to pass the end of the 5003 frames twice.
    for (size_t piece : {size_t(64), size_t(1000), size_t(4999), size_t(5003), size_t(12000)}) {
        std::string error;
        auto reader = SoundReader::open(file.string(), "loop.wav", error);
        ASSERT_NE(reader, nullptr) << error;
        SoundStream stream(std::move(reader), /*loop=*/true);
        std::vector<int16_t> buf(piece);
        size_t at = 0;
        // 3 * 5003 + 17 is 15026 frames, so each piece size crosses the seam at least three times
        // and reads on a little after it.
        while (at < 3 * n + 17) {
            ASSERT_EQ(stream.fill(buf.data(), piece), piece) << "a looping stream always fills";
            // Every frame is compared with its place in the file, so a frame dropped, doubled or
            // filled with silence at the seam fails at that very frame.
            for (size_t i = 0; i < piece; ++i, ++at)
                ASSERT_EQ(buf[i], int16_t((at % n) % 20000 + 1000)) << "frame " << at << " in pieces of " << piece;
        }
        EXPECT_EQ(stream.framesRead(), at);
        EXPECT_GE(stream.loops(), 3);
    }
    std::string error;
    SoundStream once(SoundReader::open(file.string(), "loop.wav", error), /*loop=*/false);
    std::vector<int16_t> buf(4000);
    EXPECT_EQ(once.fill(buf.data(), 4000), 4000u);
    // The first call took 4000 of 5003 frames, so 1003 are left. A short count is how a stream
    // without looping says that it has ended, and from then on it returns 0.
    EXPECT_EQ(once.fill(buf.data(), 4000), n - 4000) << "the end of a sound that does not loop";
    EXPECT_TRUE(once.finished());
    EXPECT_EQ(once.fill(buf.data(), 4000), 0u);
}

TEST_F(StreamedClips, TheVorbisFallbackDecodesWhatLibsndfileDoes) {
    // The browser build's libsndfile has no codecs; its OGG goes through stb_vorbis.
    const auto file = dir / "audio" / "tone.ogg";
    std::vector<short> s(22050 * 2);
    // Both samples of a stereo frame get the same value because i / 2 is a whole-number division.
    for (size_t i = 0; i < s.size(); ++i) s[i] = short(8000 * std::sin(0.05 * double(i / 2)));
    ASSERT_TRUE(writeSound(file, 22050, 2, s, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    std::string error;
    auto viaSndfile = SoundReader::open(file.string(), "tone.ogg", error);
    // Called directly, so this decoder is tested even where libsndfile can read the file itself.
    auto viaStb = SoundReader::openVorbis(file.string());
    ASSERT_TRUE(viaSndfile && viaStb) << error;
    EXPECT_EQ(viaStb->channels(), 2);
    EXPECT_EQ(viaStb->sampleRate(), 22050);
    EXPECT_EQ(viaStb->frames(), viaSndfile->frames());
    std::vector<int16_t> a(22050 * 2), b(22050 * 2);
    // read() counts in frames: 22050 stereo frames fill the 44100 samples of the buffer.
    ASSERT_EQ(viaSndfile->read(a.data(), 22050), 22050);
    ASSERT_EQ(viaStb->read(b.data(), 22050), 22050);
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    // 64 is under one percent of the tone's peak of 8000, while a shift in time or swapped data
    // would give far larger differences.
    EXPECT_LT(worst, 64) << "the same signal, give or take rounding";
    // A WAV file is no Vorbis stream, and the answer is a null pointer.
    EXPECT_EQ(SoundReader::openVorbis((dir / "audio" / "sfx" / "click.wav").string()), nullptr);
}

TEST_F(StreamedClips, MissingOrDamagedFilesAreClearErrorsAndSilence) {
    {
        std::FILE* f = std::fopen((dir / "audio" / "junk.ogg").c_str(), "wb");
        // The text begins like a real Ogg page, so the opening letters alone must not be enough to
        // accept a file.
        std::fputs("OggS but not really a stream of vorbis packets at all", f);
        std::fclose(f);
    }
    std::string error;
    EXPECT_EQ(SoundReader::open((dir / "audio" / "gone.ogg").string(), "audio/gone.ogg", error), nullptr);
    // The message uses the short name given as second argument, not the full path on disk.
    EXPECT_NE(error.find("audio/gone.ogg: cannot be opened as a sound"), std::string::npos) << error;
    // Cleared so that the next check cannot pass on the text left by this one.
    error.clear();
    EXPECT_EQ(AudioClip::load(dir.string(), "junk.ogg", error), nullptr);
    EXPECT_NE(error.find("audio/junk.ogg"), std::string::npos) << error;

    // A file that goes away after loading: the voice is refused, nothing plays, nothing breaks.
    ramp("later.wav", 12 * 8000);
    auto clip = AudioClip::load(dir.string(), "later.wav", error);
    ASSERT_TRUE(clip && clip->streamed()) << error;
    // The loaded clip holds only the path of its file, so taking the file away now makes the start
    // fail instead of the load.
    std::filesystem::remove(dir / "audio" / "later.wav");
    auto backend = createOpenAlBackend(/*loopback=*/true);
    if (!backend) GTEST_SKIP() << "ALC_SOFT_loopback not available";
    VoiceStart v;
    v.clip = clip;
    v.loop = true;
    // An id of 0 means that no voice was started. The backend must still be able to render
    // afterwards.
    EXPECT_EQ(backend->start(v), 0u);
    std::vector<int16_t> out;
    ASSERT_TRUE(renderLoopback(*backend, 2048, out));
    for (int16_t x : out) ASSERT_LE(std::abs(x), 2) << "silence (the mixer dithers by a step or two)";
}

TEST_F(StreamedClips, OpenAlRefillsASmallQueueAndLoopsWithoutFallingSilent) {
    // Half a second of a loud buzz at the device's rate, played through two buffers of 512 frames.
    const auto file = dir / "audio" / "bed.wav";
    std::vector<short> buzz(22050);
    // The sign changes with every sample, so the level is high in any stretch of the file and even
    // a short gap lowers it noticeably.
    for (size_t i = 0; i < buzz.size(); ++i) buzz[i] = short(i % 2 ? 9000 : -9000);
    ASSERT_TRUE(writeSound(file, 44100, 1, buzz));
    // Built by hand because a sound of half a second would be decoded whole by AudioClip::load().
    // Setting the path and frame count without samples makes it a streamed clip.
    auto clip = std::make_shared<AudioClip>();
    clip->name = "bed.wav";
    clip->sampleRate = 44100;
    clip->streamPath = file.string();
    clip->streamFrames = 22050;
    // Two buffers of 512 frames hold 1024 frames, about 23 ms. That is used up after 8 pieces of
    // 128, so the voice lasts through the 430 pieces below only if it is refilled all along.
    auto backend = createOpenAlBackend(/*loopback=*/true, StreamBudget{2, 512});
    if (!backend) GTEST_SKIP() << "ALC_SOFT_loopback not available";
    backend->setListener({0, 0, 0}, identityQuat(), 1);
    VoiceStart v;
    v.clip = clip;
    v.loop = true;
    const VoiceId id = backend->start(v);
    ASSERT_NE(id, 0u);
    std::vector<int16_t> out;
    // 2.5 passes through the file, a quarter buffer per "frame" of the game.
    for (int k = 0; k < 22050 * 5 / 2 / 128; ++k) {
        ASSERT_TRUE(renderLoopback(*backend, 128, out));
        double level = 0;
        for (int16_t x : out) level += std::abs(x);
        // The first piece is not measured, which leaves the voice room to come in.
        if (k > 0) {
            ASSERT_GT(level / double(out.size()), 1000.0) << "silent at piece " << k;
        }
        // Advances the backend by exactly the time just rendered: 128 frames at 44100 Hz, about
        // 2.9 ms. Audio and game clock stay in step this way.
        backend->tick(128.0f / 44100.0f);
        ASSERT_TRUE(backend->active(id));
    }
    // 55125 frames in buffers of 512 make 107 whole buffers. The two that may be filled at the
    // start are taken off, which leaves at least 105 refills.
    EXPECT_GE(streamRefills(*backend, id), size_t(22050 * 5 / 2 / 512 - 2));
    // About 1.25 s have been rendered by now, so a position that simply kept adding up would be
    // past the 0.5 s file.
    EXPECT_LT(backend->playbackTime(id), 0.5f) << "the position stays within the file";
    backend->stop(id);
    EXPECT_FALSE(backend->active(id));
}

// Real mixing, rendered instantly through the loopback device.
class OpenAlLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        backend = createOpenAlBackend(/*loopback=*/true);
        // Skipping in SetUp also keeps the test body from running, so the tests can use `backend`
        // without a check.
        if (!backend) GTEST_SKIP() << "ALC_SOFT_loopback not available";
        backend->setListener({0, 0, 0}, identityQuat(), 1);
    }
    // Mean absolute level of the left and right channels over `frames`.
    std::pair<double, double> levels(int frames) {
        std::vector<int16_t> out;
        EXPECT_TRUE(renderLoopback(*backend, frames, out));
        double l = 0, r = 0;
        // The output is interleaved stereo, left before right. Testing i + 1 keeps the loop inside
        // the buffer for any size.
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            l += std::abs(out[i]);
            r += std::abs(out[i + 1]);
        }
        return {l / frames, r / frames};
    }
    std::unique_ptr<AudioBackend> backend;
};

TEST_F(OpenAlLoopback, PlayingClipIsHeardAndStoppedOneIsNot) {
    VoiceStart v;
    v.clip = tone("tone.wav", 1.0f).shared();
    VoiceId id = backend->start(v);
    ASSERT_NE(id, 0u);
    // 4410 frames are a tenth of a second at 44100 Hz, well inside the 1 s tone, so the clip
    // cannot end during the measurement.
    auto [l, r] = levels(4410);
    EXPECT_GT(l + r, 1000.0);
    backend->stop(id);
    levels(512);  // the mixer fades a stopped voice out over a few milliseconds
    auto [l2, r2] = levels(4410);
    EXPECT_LT(l2 + r2, 1.0);
    EXPECT_FALSE(backend->active(id));
}

TEST_F(OpenAlLoopback, ASoundOnTheRightIsLouderOnTheRight) {
    // Most packaged recordings are stereo, which OpenAL would play without a place: those are
    // folded to mono when heard from a point.
    for (int channels : {1, 2}) {
        VoiceStart v;
        v.clip = tone("tone.wav", 1.0f, channels).shared();
        v.params.spatial = true;
        v.params.position = {5, 0, 0};  // listener faces +Z, so +X is to its right
        const VoiceId id = backend->start(v);
        ASSERT_NE(id, 0u);
        auto [l, r] = levels(4410);
        // The right side must be at least half as loud again as the left. A stereo clip played
        // without a position would be equal on both sides and fail here.
        EXPECT_GT(r, l * 1.5) << channels << " channel(s)";
        backend->stop(id);
        // Renders away the fade of the stopped voice, so that the measurement for two channels
        // does not pick up the rest of the one before.
        levels(512);
    }
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST(ShippedSounds, AllDecodeAndTheScenesClipsExist) {
    std::vector<std::string> problems;
    // Checks the files that are there, and so cannot notice one that is gone. The list of names
    // below covers that for clips the game asks for.
    EXPECT_TRUE(checkAudioFolder(SL_ASSETS_DIR, problems));
    for (const auto& p : problems) ADD_FAILURE() << p;
    for (const char* name :
         {"ui_click.wav", "shot.wav", "okey_dokey.wav", "reload.wav", "music_menu.wav", "music_mission.wav",
          "first_blood.wav", "kill_1.wav", "area_secure_1.wav", "well_done_1.wav", "enemy_die.wav"}) {
        std::string error;
        // EXPECT lets the loop go on after a failure, so one run names every clip that does not
        // load.
        EXPECT_NE(AudioClip::load(SL_ASSETS_DIR, name, error), nullptr) << error;
    }
}

}  // namespace
}  // namespace sl
