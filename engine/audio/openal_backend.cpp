// OpenAL Soft voices: one buffer per clip, a capped pool of sources. Our world is left-handed
// (+Z forward) and OpenAL's right-handed (-Z forward), so z flips on the way in.
#include "engine/audio/audio_backend.h"

#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <unordered_map>

namespace sl {

namespace {

constexpr size_t kMaxVoices = 48;  // mobile mixers handle this comfortably
constexpr int kLoopbackRate = 44100;

class OpenAlBackend final : public AudioBackend {
public:
    ~OpenAlBackend() override {
        if (context_) {
            alcMakeContextCurrent(context_);
            for (auto& [id, v] : voices_) alDeleteSources(1, &v.source);
            for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

    bool open(bool loopback) {
        if (loopback) {
            if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
            auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            if (!openLoop || !render_) return false;
            device_ = openLoop(nullptr);
            if (!device_) return false;
            const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                    ALC_FREQUENCY, kLoopbackRate, 0};
            context_ = alcCreateContext(device_, attrs);
        } else {
            device_ = alcOpenDevice(nullptr);
            if (!device_) return false;
            context_ = alcCreateContext(device_, nullptr);
        }
        if (!context_ || !alcMakeContextCurrent(context_)) return false;
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        loopback_ = loopback;
        return true;
    }

    const char* name() const override { return loopback_ ? "openal-loopback" : "openal"; }

    VoiceId start(const VoiceStart& v) override {
        if (!v.clip || v.clip->samples.empty()) return 0;
        reap();
        if (voices_.size() >= kMaxVoices) {
            log::once("audio.voices", log::Level::Warn, "audio: every voice is busy; a sound was dropped");
            return 0;
        }
        ALuint buffer = bufferFor(v.clip);
        if (!buffer) return 0;
        ALuint src = 0;
        alGetError();
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcei(src, AL_BUFFER, ALint(buffer));
        alSourcei(src, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        if (v.params.spatial && v.clip->channels != 1)
            log::once("audio.stereo3d." + v.clip->name, log::Level::Warn,
                      "audio: '" + v.clip->name + "' is stereo and plays without position; 3-D sounds need mono");
        apply(src, v.params);
        alSourcePlay(src);
        VoiceId id = next_++;
        voices_[id] = Voice{src};
        return id;
    }

    void update(VoiceId id, const VoiceParams& p) override {
        if (auto it = voices_.find(id); it != voices_.end()) apply(it->second.source, p);
    }

    void setPaused(VoiceId id, bool paused) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        if (paused) alSourcePause(it->second.source);
        else alSourcePlay(it->second.source);
    }

    void stop(VoiceId id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        voices_.erase(it);
    }

    bool active(VoiceId id) const override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return false;
        ALint state = 0;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    float playbackTime(VoiceId id) const override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return 0;
        ALfloat t = 0;
        alGetSourcef(it->second.source, AL_SEC_OFFSET, &t);
        return t;
    }

    void setListener(Vec3 p, Quat r, float masterVolume) override {
        Vec3 f = r * axis::forward, u = r * axis::up;
        const ALfloat orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        alListenerfv(AL_ORIENTATION, orient);
        alListenerf(AL_GAIN, masterVolume);
    }

    void tick(float) override { reap(); }

    bool renderInto(int frames, std::vector<int16_t>& out) {
        if (!loopback_ || !render_ || frames <= 0) return false;
        out.resize(size_t(frames) * 2);
        render_(device_, out.data(), frames);
        return true;
    }

private:
    struct Voice {
        ALuint source = 0;
    };
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;  // keeps the samples' owner alive with the buffer
        ALuint buffer = 0;
    };

    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
        if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.buffer;
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                     ALsizei(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            log::once("audio.buffer." + clip->name, log::Level::Error, "audio: '" + clip->name + "' could not be loaded into OpenAL");
            alDeleteBuffers(1, &b);
            return 0;
        }
        buffers_[clip.get()] = Buffer{clip, b};
        return b;
    }

    static void apply(ALuint src, const VoiceParams& p) {
        alSourcef(src, AL_GAIN, std::max(0.0f, p.volume));
        alSourcef(src, AL_PITCH, std::clamp(p.pitch, 0.01f, 4.0f));
        if (p.spatial) {
            alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(src, AL_POSITION, p.position.x, p.position.y, -p.position.z);
            alSourcef(src, AL_REFERENCE_DISTANCE, std::max(0.01f, p.minDistance));
            alSourcef(src, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
            alSourcef(src, AL_ROLLOFF_FACTOR, 1.0f);
        } else {
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(src, AL_POSITION, 0, 0, 0);
            alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
        }
    }

    // Finished sources go back to OpenAL so the pool does not run dry.
    void reap() {
        for (auto it = voices_.begin(); it != voices_.end();) {
            ALint state = 0;
            alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                alDeleteSources(1, &it->second.source);
                it = voices_.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    bool loopback_ = false;
    std::unordered_map<VoiceId, Voice> voices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    VoiceId next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> createOpenAlBackend(bool loopback) {
    auto b = std::make_unique<OpenAlBackend>();
    if (!b->open(loopback)) return nullptr;
    return b;
}

bool renderLoopback(AudioBackend& backend, int frames, std::vector<int16_t>& out) {
    auto* al = dynamic_cast<OpenAlBackend*>(&backend);
    return al && al->renderInto(frames, out);
}

}  // namespace sl
