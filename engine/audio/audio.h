// Sound for scene objects: sources (a clip that plays, loops, pauses, plus one-shots on top),
// the one listener on the main camera, free one-shots at a point, and the service that keeps
// the backend's voices in step with the objects once a frame.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"

#include <memory>
#include <vector>

namespace sl {

class AudioSource;
class AudioListener;

class Audio final : public System {
public:
    explicit Audio(std::unique_ptr<AudioBackend> backend);
    ~Audio() override;

    // The installed service; a silent one is installed on first use when none was.
    static Audio& of(Engine& engine);
    static Audio* find(Engine& engine) { return engine.service<Audio>(); }

    int priority() const override { return 100; }  // after the scene has moved this frame
    void lateFrame(Engine& engine) override;

    AudioBackend& backend() { return *backend_; }
    // The silent backend when that is what plays (tests, headless), else null.
    SilentAudioBackend* silent() { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }
    float masterVolume = 1;
    // The player's mix: music sources (AudioSource::music) and every other sound, each 0..1.
    float musicVolume = 1;
    float soundVolume = 1;

    // A one-shot at a world position that belongs to no object: it plays to its end whatever
    // happens to the object that asked for it.
    VoiceId playAt(const AudioClipRef& clip, Vec3 position, float volume = 1, float pitch = 1);

    void add(AudioSource* s);
    void remove(AudioSource* s);
    void add(AudioListener* l);
    void remove(AudioListener* l);
    AudioListener* listener() const;

private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    Engine* engine_ = nullptr;
    friend void installAudio(Engine&, bool);
    friend Audio& installSilentAudio(Engine&);
};

class AudioSource final : public Component {
    SL_COMPONENT(AudioSource)
public:
    AudioClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;  // plays `clip` whenever the source is enabled (when one is set)
    bool spatial = false;     // 3-D: placed at the object and fading with distance
    float minDistance = 1;
    float maxDistance = 500;
    bool mute = false;
    bool music = false;  // follows the music volume rather than the sound volume

    static void describe(Describe<AudioSource>& d);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void play();  // `clip` from its start (restarts it when playing)
    void stop();
    void pause();
    void unPause();
    // Plays `c` once over whatever the source is doing; volumeScale multiplies the source's volume.
    void playOneShot(const AudioClipRef& c, float volumeScale = 1);
    bool isPlaying() const;  // the main clip (not one-shots), not paused
    bool isPaused() const { return paused_; }
    float time() const;     // seconds into the main clip
    Vec3 position() const;  // where the source sounds from (world)

    // Scene and message operations.
    void Play() { play(); }
    void Stop() { stop(); }
    void Pause() { pause(); }
    void UnPause() { unPause(); }

    // Called by the service each frame: moves voices with the object, applies volume and pitch.
    void sync(AudioBackend& backend);

private:
    VoiceParams params(float volumeScale) const;
    const Audio* audio_ = nullptr;  // the service it joined when enabled (its mix)
    VoiceId main_ = 0;
    bool paused_ = false;
    struct OneShot {
        VoiceId id;
        float scale;
    };
    std::vector<OneShot> oneShots_;
    friend class Audio;
    friend void installAudio(Engine&, bool);
};

// Where the player hears from: put one on the main camera. With several, the first enabled wins.
class AudioListener final : public Component {
    SL_COMPONENT(AudioListener)
public:
    static void describe(Describe<AudioListener>&) {}
    void onEnable() override;
    void onDisable() override;
};

// A one-shot at a point on the current engine (game code: death cries, footsteps, impacts).
VoiceId playClipAt(const AudioClipRef& clip, Vec3 position, float volume = 1);

// Installs the service: OpenAL Soft on the default device unless `headless` or no device
// opens (logged), the silent recording backend otherwise.
void installAudio(Engine& engine, bool headless);
void registerAudioComponents();

}  // namespace sl
