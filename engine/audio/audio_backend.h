// Where voices actually sound: OpenAL Soft when a device opens, otherwise a silent backend that
// keeps a record of every start so tests and headless runs can check what would have played.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sl {

using VoiceId = uint32_t;  // never reused; 0 is "no voice"

struct VoiceParams {
    Vec3 position{0, 0, 0};  // world position (3-D voices)
    float volume = 1;        // effective gain, 0..1
    float pitch = 1;
    bool spatial = false;
    float minDistance = 1;    // full volume up to here
    float maxDistance = 500;  // no further attenuation beyond
};

class Object;

struct VoiceStart {
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    bool loop = false;
    // The playing object, or null for a free one-shot; its path is only worked out for the
    // silent backend's record, so starting a sound allocates nothing.
    const Object* owner = nullptr;
    bool oneShot = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual VoiceId start(const VoiceStart& v) = 0;  // 0 when no voice could be had
    virtual void update(VoiceId id, const VoiceParams& p) = 0;
    virtual void setPaused(VoiceId id, bool paused) = 0;
    virtual void stop(VoiceId id) = 0;
    // Still sounding (or paused); false once it has finished or stopped.
    virtual bool active(VoiceId id) const = 0;
    virtual float playbackTime(VoiceId id) const = 0;
    virtual void setListener(Vec3 position, Quat rotation, float masterVolume) = 0;
    // Once a frame with the real seconds that passed.
    virtual void tick(float realDelta) = 0;
};

// Plays nothing; records starts and keeps time so voices end when their clip would.
class SilentAudioBackend final : public AudioBackend {
public:
    struct Record {
        std::string clip;
        Vec3 position{0, 0, 0};
        float volume = 1;
        float pitch = 1;
        bool spatial = false;
        bool loop = false;
        bool oneShot = false;
        std::string source;
        VoiceId id = 0;
    };

    SilentAudioBackend();
    const char* name() const override { return "silent"; }
    VoiceId start(const VoiceStart& v) override;
    void update(VoiceId id, const VoiceParams& p) override;
    void setPaused(VoiceId id, bool paused) override;
    void stop(VoiceId id) override;
    bool active(VoiceId id) const override;
    float playbackTime(VoiceId id) const override;
    void setListener(Vec3 position, Quat rotation, float masterVolume) override;
    void tick(float realDelta) override;

    const std::vector<Record>& starts() const { return starts_; }
    void clearStarts() { starts_.clear(); }
    // Tests read what played; a long headless run has no reader, and a list that only grows
    // would cost memory and an allocation per sound for nothing.
    void setRecording(bool on) { recording_ = on; }
    // The live parameters of a voice (position follows its source), or null once it ended.
    const VoiceParams* voice(VoiceId id) const;
    size_t activeCount() const { return voices_.size(); }
    Vec3 listenerPosition() const { return listenerPos_; }

private:
    struct Voice {
        VoiceParams params;
        float time = 0, length = 0;
        bool loop = false, paused = false;
    };
    std::vector<Record> starts_;
    std::unordered_map<VoiceId, Voice> voices_;
    // Entries of ended voices, reused so that a sound started mid-fight allocates nothing.
    std::vector<std::unordered_map<VoiceId, Voice>::node_type> spare_;
    bool recording_ = true;
    VoiceId next_ = 1;
    Vec3 listenerPos_{0, 0, 0};
};

// How much of a streamed clip is decoded ahead: `buffers` pieces of `framesPerBuffer` frames,
// refilled once a frame. The default holds about 1.5 s at 44.1 kHz, enough for a long hitch.
struct StreamBudget {
    int buffers = 4;
    int framesPerBuffer = 16384;
};

// OpenAL Soft on the default device, or on a loopback device that renders on request (tests
// that check real output). Null when no device opens.
std::unique_ptr<AudioBackend> createOpenAlBackend(bool loopback = false, StreamBudget budget = {});
// Loopback only: renders `frames` stereo frames at 44.1 kHz into `out` (interleaved 16-bit).
bool renderLoopback(AudioBackend& backend, int frames, std::vector<int16_t>& out);
// OpenAL only: how many times a streamed voice's buffers were refilled (0 for anything else).
size_t streamRefills(const AudioBackend& backend, VoiceId id);

}  // namespace sl
