// [startup][audio] The sound, music and announcement managers on the silent audio backend: one
// instance each, clips cut each other off, the song index rules, and lists too short to choose
// from.
#include "engine/audio/audio.h"
#include "engine/content/art_dir.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/frontend/AnnouncementSound.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/SoundManager.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace sl {
namespace {

constexpr double kDt = 0.02;

// A silent clip of `seconds`, named like a file under assets/audio/.
AudioClipRef clip(const std::string& name, float seconds = 1.0f) {
    // Zero samples at 1000 per second in one channel, so the default clip of 1000 samples lasts
    // one second of engine time. The timing tests below rely on that length.
    return AudioClip::fromSamples(name, 1, 1000, std::vector<int16_t>(static_cast<size_t>(seconds * 1000)));
}

class AudioManagersTest : public ::testing::Test {
protected:
    template <class T>
    T* make(const char* name) {
        return engine.createObject(name)->addComponent<T>();
    }
    // Clip names of every start the silent backend saw, in order.
    std::vector<std::string> starts() {
        std::vector<std::string> out;
        for (const auto& r : Audio::of(engine).silent()->starts()) out.push_back(r.clip);
        return out;
    }
    void clearStarts() { Audio::of(engine).silent()->clearStarts(); }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient that lands just under a
        // whole number does not cost a frame.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) engine.frame(kDt);
    }
    Engine engine;
};

TEST_F(AudioManagersTest, ASecondCopyOfEachManagerDestroysItsWholeObject) {
    // The first copy is the instance and survives scene changes; a later one goes at creation.
    auto check = [&](auto* first, auto& instance, auto addCopy) {
        Object* dup = engine.createObject("Copy");
        addCopy(dup);
        EXPECT_TRUE(dup->destroyed());
        EXPECT_EQ(instance.get(), first);
        EXPECT_TRUE(first->object().scene()->persistent());
    };
    check(make<SoundManager>("SoundManager"), SoundManager::instance,
          [](Object* o) { o->addComponent<SoundManager>(); });
    check(make<MusicManager>("MusicManager"), MusicManager::instance,
          [](Object* o) { o->addComponent<MusicManager>(); });
    check(make<AnnouncementSound>("Announcer"), AnnouncementSound::instance,
          [](Object* o) { o->addComponent<AnnouncementSound>(); });
}

TEST_F(AudioManagersTest, ADestroyedInstanceLetsTheNextCopyTakeOver) {
    auto* a = make<AnnouncementSound>("Announcer");
    // Destroying the holder must free the instance. If it still counted as taken, the next
    // announcer would destroy itself as a duplicate.
    engine.destroyImmediate(&a->object());
    auto* b = make<AnnouncementSound>("Announcer");
    EXPECT_FALSE(b->object().destroyed());
    EXPECT_EQ(AnnouncementSound::instance.get(), b);
}

TEST_F(AudioManagersTest, EachSoundOperationPlaysItsClipThroughTheOneSource) {
    auto* s = make<SoundManager>("SoundManager");
    s->soundToPlay = clip("ui/click.wav");
    s->bulletSound = clip("weapons/shot.wav");
    s->OkeyDokey = clip("voice/okey.wav");
    s->Reload = clip("weapons/reload.wav");
    engine.frame(kDt);
    // The five calls come without a frame between them, yet each one is recorded as a start. The
    // clips last a second, so the single active sound afterwards is due to cutting and not to
    // clips having ended.
    s->playSound();
    s->playSound();  // the second click cuts the first
    s->PlayOkey();
    s->Reloading();
    s->playbulletSound();
    engine.frame(kDt);
    EXPECT_EQ(starts(), (std::vector<std::string>{"ui/click.wav", "ui/click.wav", "voice/okey.wav",
                                                  "weapons/reload.wav", "weapons/shot.wav"}));
    EXPECT_EQ(Audio::of(engine).silent()->activeCount(), 1u) << "one source, one sound at a time";
    EXPECT_EQ(s->object().getComponents<AudioSource>().size(), 1u);
}

class MusicTest : public AudioManagersTest {
protected:
    void SetUp() override {
        music = make<MusicManager>("MusicManager");
        // The songs and the index are set before the first frame, so the first frame starts the
        // song at index 1, music/b.ogg.
        music->songs = {clip("music/a.ogg"), clip("music/b.ogg"), clip("music/c.ogg")};
        music->currentSong = 1;
    }
    MusicManager* music = nullptr;
};

TEST_F(MusicTest, ChangeMusicWrapsAfterTheLastSong) {
    struct Case {
        int from, to;
    };
    // Index 7 is already past the end and goes to 0, the same as from the last song. Advancing it
    // and taking the remainder would give 8 % 3 = 2 instead.
    for (Case c : {Case{2, 0}, Case{1, 2}, Case{0, 1}, Case{7, 0}}) {
        music->currentSong = c.from;
        music->changeMusic();
        EXPECT_EQ(music->currentSong, c.to) << "from " << c.from;
        // No frame has run since the call, so changeMusic starts the new song itself.
        EXPECT_EQ(starts().back(), music->songs[static_cast<size_t>(c.to)].name());
    }
}

TEST_F(MusicTest, AnIndexPastTheEndIsFoldedBackAtTheNextFrame) {
    music->currentSong = 5;
    engine.frame(kDt);
    // Here the index is folded by remainder, 5 % 3 = 2, before anything plays, so c.ogg is the
    // only start.
    EXPECT_EQ(music->currentSong, 2);
    EXPECT_EQ(starts(), (std::vector<std::string>{"music/c.ogg"}));
}

TEST_F(MusicTest, TheCurrentSongRepeatsWhenItEnds) {
    run(0.5);
    EXPECT_EQ(starts(), (std::vector<std::string>{"music/b.ogg"}));
    // At 1.5 s in all, the one-second song has ended once and is halfway through its second play.
    run(1.0);
    EXPECT_EQ(starts(), (std::vector<std::string>{"music/b.ogg", "music/b.ogg"}));
}

TEST_F(MusicTest, ASongThatArrivesAfterItsStandInStartedPlaysFromItsNextStart) {
    // The browser build: the splash starts the generated stand-in before the recordings are in.
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("sl_music_" + std::to_string(::getpid()));
    fs::create_directories(dir / "audio");
    fs::create_directories(dir / "art" / "audio");
    auto write = [](const fs::path& p, int format, float seconds) {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = format;
        SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        // A constant level is enough, since only the length and the origin of the clip are
        // checked.
        std::vector<short> s(size_t(seconds * 8000), 500);
        sf_writef_short(f, s.data(), sf_count_t(s.size()));
        sf_close(f);
    };
    write(dir / "audio" / "theme.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5f);
    const std::string savedArt = artDir();
    setArtDir((dir / "art").string());
    std::string error;
    music->songs = {AudioClip::load(dir.string(), "theme.wav", error)};
    music->currentSong = 0;
    run(0.3);
    ASSERT_EQ(starts().size(), 1u) << error;
    EXPECT_FALSE(music->songs[0]->packaged);
    write(dir / "art" / "audio" / "theme.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1.5f);
    run(0.5);
    // Restored before the checks, so a failed one cannot leave later tests with this folder.
    setArtDir(savedArt);
    EXPECT_EQ(starts().size(), 2u) << "the stand-in ended and the song started again";
    EXPECT_TRUE(music->songs[0]->packaged) << "as the recording";
    EXPECT_NEAR(music->source()->clip.length(), 1.5f, 0.01f);
    fs::remove_all(dir);
}

TEST_F(MusicTest, PausingAndResumingRestartsTheCurrentSong) {
    run(0.2);
    music->pauseMusic();
    run(0.5);
    EXPECT_FALSE(music->source()->isPlaying());
    EXPECT_EQ(starts().size(), 1u) << "nothing plays while paused";
    music->resumeMusic();
    engine.frame(kDt);
    EXPECT_EQ(starts(), (std::vector<std::string>{"music/b.ogg", "music/b.ogg"}));
    // A song that went on from where it was paused would stand at about 0.2 s.
    EXPECT_LT(music->source()->time(), 0.05f) << "from its beginning";
}

TEST_F(MusicTest, NoSongsPlaysNothing) {
    music->songs.clear();
    run(0.1);
    // With an empty list there is no index to wrap to, so both the frame update and this call must
    // leave the list alone.
    music->changeMusic();
    EXPECT_TRUE(starts().empty());
}

class AnnouncerTest : public AudioManagersTest {
protected:
    void SetUp() override {
        sounds = make<SoundManager>("SoundManager");
        a = make<AnnouncementSound>("Announcer");
        a->FirstBlood = clip("voice/first.wav");
        a->ClearAreaSecure = {clip("voice/secure1.wav"), clip("voice/secure2.wav"), clip("voice/secure3.wav")};
        a->AppreciationSound = {clip("voice/good1.wav"), clip("voice/good2.wav"), clip("voice/good3.wav"),
                                clip("voice/good4.wav")};
        a->KillingSounds = {clip("voice/kill1.wav"), clip("voice/kill2.wav")};
        // One frame lets the announcer find its audio source and the sound manager before a test
        // uses them.
        engine.frame(kDt);
    }
    // Runs one operation many times and returns the distinct clips it started. Starts are recorded
    // during the call itself, so no frames are needed.
    std::set<std::string> picks(void (AnnouncementSound::*op)(), int times) {
        clearStarts();
        for (int i = 0; i < times; ++i) (a->*op)();
        auto s = starts();
        return {s.begin(), s.end()};
    }
    SoundManager* sounds = nullptr;
    AnnouncementSound* a = nullptr;
};

TEST_F(AnnouncerTest, FindsItsSourceAndTheSoundManagerAtStartAndKeepsFullVolume) {
    ASSERT_TRUE(a->audioSource);
    EXPECT_EQ(&a->audioSource->object(), &a->object());
    EXPECT_EQ(a->SoundManager.get(), sounds);
    // A volume changed from outside lasts only until the next frame, when the announcer sets it
    // back to 1.
    a->audioSource->volume = 0.2f;
    engine.frame(kDt);
    EXPECT_EQ(a->audioSource->volume, 1.0f);
}

TEST_F(AnnouncerTest, RandomCallsChooseOnlyFromTheirRange) {
    using S = std::set<std::string>;
    // With 200 draws, the chance that a clip within the range never comes up is negligible, so the
    // sets can be compared exactly. They also show the limits: the third area-secure clip and the
    // fourth appreciation clip are never chosen.
    EXPECT_EQ(picks(&AnnouncementSound::PlayKillSound, 200), (S{"voice/kill1.wav", "voice/kill2.wav"}));
    EXPECT_EQ(picks(&AnnouncementSound::AreaSecureClearSound, 200), (S{"voice/secure1.wav", "voice/secure2.wav"}));
    EXPECT_EQ(picks(&AnnouncementSound::AppreciatingSounds, 200),
              (S{"voice/good1.wav", "voice/good2.wav", "voice/good3.wav"}));
    EXPECT_EQ(picks(&AnnouncementSound::FirstBloodSound, 1), (S{"voice/first.wav"}));
}

TEST_F(AnnouncerTest, TwoKillsInASecondTheSecondCallReplacesTheFirst) {
    clearStarts();
    a->PlayKillSound();
    // Halfway through the one-second clip, so the first call is still sounding when the second
    // cuts it off.
    run(0.5);
    a->PlayKillSound();
    engine.frame(kDt);
    EXPECT_EQ(starts().size(), 2u);
    EXPECT_EQ(Audio::of(engine).silent()->activeCount(), 1u);
}

TEST_F(AnnouncerTest, ListsTooShortToChooseFromPlayNothing) {
    struct Case {
        std::vector<AudioClipRef> AnnouncementSound::*list;
        void (AnnouncementSound::*op)();
        size_t clips;
        const char* name;
    };
    // Each list is shorter than the range its operation draws from: one clip where two are needed,
    // two where three are. The operation must then stay silent even though some clips exist.
    const Case cases[] = {
        {&AnnouncementSound::KillingSounds, &AnnouncementSound::PlayKillSound, 0, "no kill sounds"},
        {&AnnouncementSound::ClearAreaSecure, &AnnouncementSound::AreaSecureClearSound, 1, "one area-secure call"},
        {&AnnouncementSound::AppreciationSound, &AnnouncementSound::AppreciatingSounds, 2, "two appreciation calls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& list = a->*c.list;
        list.resize(c.clips);
        // Twenty tries, because a single draw might happen to miss the clips that are there and
        // look like silence.
        EXPECT_TRUE(picks(c.op, 20).empty());
    }
}

}  // namespace
}  // namespace sl
