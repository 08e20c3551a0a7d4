// OpenAL Soft voices: one buffer per clip, a capped pool of sources. Our world is left-handed
// (+Z forward) and OpenAL's right-handed (-Z forward), so z flips on the way in. A streamed clip
// plays through a short queue of buffers that the frame's tick refills from its file.
#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_reader.h"

#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>

namespace sl {

namespace {

constexpr size_t kMaxVoices = 48;  // mobile mixers handle this comfortably
// The loopback context is created at this rate, so 44100 frames asked of renderLoopback are one
// second of sound.
constexpr int kLoopbackRate = 44100;

// Each voice is one OpenAL source under an id. Clips held in memory share a cached buffer per
// clip; a streamed clip gets a Stream for each voice, with its own reader and buffers. start()
// fills and plays, tick() refills streams and then reaps finished voices, and stop() or the
// destructor releases the rest. The AL calls act on the context that open() made current, so
// voices can be started only after open() has succeeded.
class OpenAlBackend final : public AudioBackend {
public:
    explicit OpenAlBackend(StreamBudget budget) : budget_(budget) {
        // A stream needs at least two buffers, so that one can play while the other is refilled. A
        // budget of {1, 10} becomes {2, 64}.
        budget_.buffers = std::clamp(budget_.buffers, 2, 16);
        budget_.framesPerBuffer = std::clamp(budget_.framesPerBuffer, 64, 1 << 18);
    }
    ~OpenAlBackend() override {
        if (context_) {
            alcMakeContextCurrent(context_);
            // Sources go first: OpenAL refuses to delete a buffer that a source still holds. The
            // context is then made non-current before it is destroyed, and the device closes last.
            // The null checks let this clean up after an open() that failed halfway.
            for (auto& [id, v] : voices_) release(v);
            for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
            for (auto& [clip, b] : monoBuffers_) alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

    bool open(bool loopback) {
        if (loopback) {
            if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
            auto openLoop =
                reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            if (!openLoop || !render_) return false;
            device_ = openLoop(nullptr);
            if (!device_) return false;
            // Name and value pairs ended by 0. Stereo 16-bit output is what renderInto sizes its
            // array for, so the two must change together.
            const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                    ALC_STEREO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_SHORT_SOFT,
                                    ALC_FREQUENCY,
                                    kLoopbackRate,
                                    0};
            context_ = alcCreateContext(device_, attrs);
        } else {
            device_ = alcOpenDevice(nullptr);
            if (!device_) return false;
            context_ = alcCreateContext(device_, nullptr);
        }
        if (!context_ || !alcMakeContextCurrent(context_)) return false;
        // With a rolloff of 1 the gain is minDistance / distance, clamped at both ends: with
        // distances 1 and 500, a voice 10 away plays at 0.1, and beyond 500 it stays at 0.002.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        loopback_ = loopback;
        return true;
    }

    const char* name() const override { return loopback_ ? "openal-loopback" : "openal"; }

    VoiceId start(const VoiceStart& v) override {
        if (!v.clip || (v.clip->samples.empty() && !v.clip->streamed())) return 0;
        // Voices that ended since the last tick are freed first, so they do not count against the
        // cap.
        reap();
        if (voices_.size() >= kMaxVoices) {
            log::once("audio.voices", log::Level::Warn, "audio: every voice is busy; a sound was dropped");
            return 0;
        }
        std::unique_ptr<Stream> stream;
        ALuint buffer = 0;
        if (v.clip->streamed()) {
            stream = openStream(*v.clip, v.loop);
            if (!stream) return 0;
        } else {
            // OpenAL places mono sources only; a stereo recording heard from a point is folded down.
            buffer = bufferFor(v.clip, v.params.spatial && v.clip->channels == 2);
            if (!buffer) return 0;
        }
        ALuint src = 0;
        // The error flag stays set until it is read; clearing it here makes the check below speak
        // for alGenSources alone.
        alGetError();
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) {
            if (stream) alDeleteBuffers(ALsizei(stream->buffers.size()), stream->buffers.data());
            return 0;
        }
        if (stream) {
            // The stream loops itself, so the queue never runs out at the seam.
            alSourcei(src, AL_LOOPING, AL_FALSE);
            for (ALuint b : stream->buffers) queue(src, *stream, b);
            // No buffer could be filled, so there is nothing to play. Source and buffers are
            // deleted here because no Voice owns them yet.
            if (stream->queued.empty()) {
                log::once("audio.stream.empty." + v.clip->name, log::Level::Error,
                          "audio: '" + v.clip->name + "' gave no sound to stream; it stays silent");
                alDeleteSources(1, &src);
                alDeleteBuffers(ALsizei(stream->buffers.size()), stream->buffers.data());
                return 0;
            }
        } else {
            alSourcei(src, AL_BUFFER, ALint(buffer));
            alSourcei(src, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        }
        if (stream && v.params.spatial && v.clip->channels != 1)
            log::once("audio.stereo3d." + v.clip->name, log::Level::Warn,
                      "audio: '" + v.clip->name + "' is stereo and plays without position; 3-D sounds need mono");
        // Volume and position are set before playing, so the first moment is not heard at OpenAL's
        // defaults.
        apply(src, v.params);
        alSourcePlay(src);
        VoiceId id = next_++;
        voices_[id] = Voice{src, std::move(stream)};
        return id;
    }

    void update(VoiceId id, const VoiceParams& p) override {
        if (auto it = voices_.find(id); it != voices_.end()) apply(it->second.source, p);
    }

    void setPaused(VoiceId id, bool paused) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        if (paused)
            alSourcePause(it->second.source);
        else
            alSourcePlay(it->second.source);
    }

    void stop(VoiceId id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        release(it->second);
        voices_.erase(it);
    }

    bool active(VoiceId id) const override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return false;
        ALint state = 0;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        // A stream that ran dry between two refills is still under way.
        return state == AL_PLAYING || state == AL_PAUSED || (it->second.stream && !it->second.stream->drained);
    }

    float playbackTime(VoiceId id) const override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return 0;
        if (const Stream* s = it->second.stream.get()) {
            ALint offset = 0;
            alGetSourcei(it->second.source, AL_SAMPLE_OFFSET, &offset);
            // OpenAL counts the offset from the start of the current queue, so buffers already
            // taken off are added. After 2 buffers of 16384 frames, an offset of 1000 means frame
            // 33768, about 0.77 s at 44.1 kHz.
            size_t at = s->framesPlayed + size_t(std::max(0, offset));
            // A looping stream counts on past its end: in a file of 882000 frames, frame 926100 is
            // heard as 44100.
            if (s->length > 0) at %= s->length;
            return float(at) / float(s->rate);
        }
        ALfloat t = 0;
        alGetSourcef(it->second.source, AL_SEC_OFFSET, &t);
        return t;
    }

    size_t streamRefills(VoiceId id) const {
        auto it = voices_.find(id);
        return it != voices_.end() && it->second.stream ? it->second.stream->refills : 0;
    }

    void setListener(Vec3 p, Quat r, float masterVolume) override {
        Vec3 f = r * axis::forward, u = r * axis::up;
        // Forward first, then up, as AL_ORIENTATION expects. Unrotated, forward (0, 0, 1) becomes
        // (0, 0, -1), OpenAL's own default direction.
        const ALfloat orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        alListenerfv(AL_ORIENTATION, orient);
        alListenerf(AL_GAIN, masterVolume);
    }

    void tick(float) override {
        // Refilling comes first because it marks a stream drained, and reap() leaves undrained
        // streams alone. The frame time is ignored, as OpenAL keeps its own.
        for (auto& [id, v] : voices_)
            if (v.stream) refill(v);
        reap();
    }

    bool renderInto(int frames, std::vector<int16_t>& out) {
        if (!loopback_ || !render_ || frames <= 0) return false;
        out.resize(size_t(frames) * 2);
        render_(device_, out.data(), frames);
        return true;
    }

private:
    // A Stream does not delete its OpenAL buffers when destroyed; release() does that for a voice,
    // and start() on its failure paths.
    struct Stream {
        std::unique_ptr<SoundStream> sound;
        std::vector<ALuint> buffers;
        std::deque<size_t> queued;  // frames in each queued buffer, oldest first
        std::vector<int16_t> scratch;
        ALenum format = AL_FORMAT_MONO16;
        int rate = 44100;
        size_t length = 0;        // the file's frames, for the position within a loop
        size_t framesPlayed = 0;  // in buffers already played through
        size_t refills = 0;
        bool drained = false;  // nothing left to queue and nothing left queued
        std::string name;
    };
    struct Voice {
        ALuint source = 0;
        std::unique_ptr<Stream> stream;
    };

    std::unique_ptr<Stream> openStream(const AudioClip& clip, bool loop) {
        std::string error;
        // Every streamed voice opens its own reader, so two voices of one clip keep separate
        // positions in the file.
        auto reader = SoundReader::open(clip.streamPath, clip.name, error);
        if (!reader) {
            log::once("audio.stream." + clip.name, log::Level::Error, "audio: " + error + "; it stays silent");
            return nullptr;
        }
        auto s = std::make_unique<Stream>();
        s->format = reader->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        s->rate = reader->sampleRate();
        s->length = reader->frames();
        s->name = clip.name;
        s->scratch.resize(size_t(budget_.framesPerBuffer) * size_t(reader->channels()));
        s->sound = std::make_unique<SoundStream>(std::move(reader), loop);
        s->buffers.resize(size_t(budget_.buffers));
        alGetError();
        alGenBuffers(ALsizei(s->buffers.size()), s->buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            log::once("audio.stream.buffers", log::Level::Error,
                      "audio: no buffers left for a stream; it stays silent");
            return nullptr;
        }
        return s;
    }

    // Decodes the next piece into `buffer` and queues it; false when the sound has no more.
    bool queue(ALuint src, Stream& s, ALuint buffer) {
        if (s.sound->finished()) return false;
        const size_t got = s.sound->fill(s.scratch.data(), size_t(budget_.framesPerBuffer));
        // A fault is reported, but frames decoded before it in this piece are still queued and
        // heard.
        if (s.sound->failed())
            log::once("audio.stream.fault." + s.name, log::Level::Error,
                      "audio: '" + s.name + "' could not be decoded past " + std::to_string(s.sound->framesRead()) +
                          " frames; it stops there");
        if (got == 0) return false;
        // A frame is 4 bytes in stereo and 2 in mono: 16384 stereo frames make 65536 bytes.
        const size_t bytes = got * (s.format == AL_FORMAT_STEREO16 ? 4 : 2);
        alBufferData(buffer, s.format, s.scratch.data(), ALsizei(bytes), s.rate);
        alSourceQueueBuffers(src, 1, &buffer);
        // `queued` must mirror OpenAL's queue one for one, because refill() takes the played
        // length from its front.
        s.queued.push_back(got);
        return true;
    }

    void refill(Voice& v) {
        Stream& s = *v.stream;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        // Played buffers come off oldest first. When queue() has nothing more, the buffer stays
        // off and the queue shrinks; once it is empty the voice is drained.
        for (ALint i = 0; i < processed; ++i) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.source, 1, &b);
            if (!s.queued.empty()) {
                s.framesPlayed += s.queued.front();
                s.queued.pop_front();
            }
            ++s.refills;
            queue(v.source, s, b);
        }
        if (s.queued.empty()) {
            s.drained = true;
            return;
        }
        // A frame long enough to play the whole queue leaves the source stopped with more to come.
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // A paused source reports AL_PAUSED, not AL_STOPPED, so this does not wake it.
        if (state == AL_STOPPED) alSourcePlay(v.source);
    }

    static void release(Voice& v) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
        if (v.stream) alDeleteBuffers(ALsizei(v.stream->buffers.size()), v.stream->buffers.data());
    }
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;  // keeps the samples' owner alive with the buffer
        ALuint buffer = 0;
    };

    // Folding reads samples in pairs, so it may be asked for with two-channel clips only, as
    // start() does. A failed upload is not cached, and the next start of the clip tries again.
    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip, bool foldToMono) {
        auto& cache = foldToMono ? monoBuffers_ : buffers_;
        if (auto it = cache.find(clip.get()); it != cache.end()) return it->second.buffer;
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        if (foldToMono) {
            std::vector<int16_t> mono(clip->frames());
            // Summed as int, since two int16 values can overflow: 30000 and 20000 sum to 50000 and
            // average 25000.
            for (size_t i = 0; i < mono.size(); ++i)
                mono[i] = int16_t((int(clip->samples[2 * i]) + int(clip->samples[2 * i + 1])) / 2);
            alBufferData(b, AL_FORMAT_MONO16, mono.data(), ALsizei(mono.size() * sizeof(int16_t)), clip->sampleRate);
        } else {
            alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                         ALsizei(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
        }
        if (alGetError() != AL_NO_ERROR) {
            log::once("audio.buffer." + clip->name, log::Level::Error,
                      "audio: '" + clip->name + "' could not be loaded into OpenAL");
            alDeleteBuffers(1, &b);
            return 0;
        }
        cache[clip.get()] = Buffer{clip, b};
        return b;
    }

    static void apply(ALuint src, const VoiceParams& p) {
        alSourcef(src, AL_GAIN, std::max(0.0f, p.volume));
        // OpenAL needs a pitch above zero, so 0 or a negative value becomes 0.01.
        alSourcef(src, AL_PITCH, std::clamp(p.pitch, 0.01f, 4.0f));
        if (p.spatial) {
            alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(src, AL_POSITION, p.position.x, p.position.y, -p.position.z);
            alSourcef(src, AL_REFERENCE_DISTANCE, std::max(0.01f, p.minDistance));
            // The far limit never falls below the near one: minDistance 10 with maxDistance 5
            // gives 10 for both, which means full volume at any distance.
            alSourcef(src, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
            alSourcef(src, AL_ROLLOFF_FACTOR, 1.0f);
        } else {
            // Placed at the listener itself with no rolloff, so the voice sounds the same wherever
            // the listener goes.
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
            // A stopped stream with data left has merely fallen behind; refill() restarts it.
            if (state == AL_STOPPED && (!it->second.stream || it->second.stream->drained)) {
                release(it->second);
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
    StreamBudget budget_;
    std::unordered_map<VoiceId, Voice> voices_;
    // Keyed by address: the shared pointer in each entry keeps the clip alive, so its address
    // cannot pass to another clip. Entries stay until the destructor.
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    std::unordered_map<const AudioClip*, Buffer> monoBuffers_;  // stereo clips played at a point
    VoiceId next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> createOpenAlBackend(bool loopback, StreamBudget budget) {
    auto b = std::make_unique<OpenAlBackend>(budget);
    // When open() fails, the backend is destroyed on return, which closes whatever was opened.
    if (!b->open(loopback)) return nullptr;
    return b;
}

bool renderLoopback(AudioBackend& backend, int frames, std::vector<int16_t>& out) {
    // Any other backend, the silent one included, fails the cast and gives false.
    auto* al = dynamic_cast<OpenAlBackend*>(&backend);
    return al && al->renderInto(frames, out);
}

size_t streamRefills(const AudioBackend& backend, VoiceId id) {
    const auto* al = dynamic_cast<const OpenAlBackend*>(&backend);
    return al ? al->streamRefills(id) : 0;
}

}  // namespace sl
