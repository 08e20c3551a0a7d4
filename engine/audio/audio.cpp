/*
 * Keeps scene sources and the listener joined to one service per engine, and turns play requests
 * into backend voices. A source joins when enabled, builds its start parameters from its own
 * fields and the service's mix, and keeps the voice ids the backend returns. Once a frame the
 * service places the listener, lets its sources push fresh parameters and drop ended ids, then
 * ticks the backend. Joining and starting go through Audio::of, which installs a silent service
 * when there is none; leaving and queries use Audio::find, so shutting down does not create one.
 */
#include "engine/audio/audio.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

#include <algorithm>

namespace sl {

// ------------------------------------------------------------------ service

Audio::Audio(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // backend() dereferences without a check, so a null backend is replaced here; installAudio
    // relies on this when headless or without a device.
    if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
    sources_.reserve(64);
}

// engine_ is set by the two install functions, which also register this object as a system by raw
// pointer; that pointer has to go before the object does.
Audio::~Audio() {
    if (engine_) engine_->removeSystem(this);
}

Audio& installSilentAudio(Engine& engine) {
    auto a = std::make_shared<Audio>(std::make_unique<SilentAudioBackend>());
    a->engine_ = &engine;
    engine.setService<Audio>(a);
    engine.addSystem(a.get());
    return *a;
}

Audio& Audio::of(Engine& engine) {
    if (Audio* a = engine.service<Audio>()) return *a;
    return installSilentAudio(engine);
}

void installAudio(Engine& engine, bool headless) {
    std::unique_ptr<AudioBackend> backend;
    if (!headless) {
        backend = createOpenAlBackend(false);
        if (!backend) log::warn("audio: no sound device could be opened; playing silently");
    }
    // Taken before the move below, which leaves `backend` null in both cases.
    bool silent = !backend;
    auto a = std::make_shared<Audio>(std::move(backend));
    a->engine_ = &engine;
    // Sources already registered with an earlier (silent, on-demand) service move over.
    if (Audio* old = engine.service<Audio>()) {
        a->sources_ = old->sources_;
        a->listeners_ = old->listeners_;
        for (AudioSource* s : a->sources_) {
            // Ids belong to the backend that gave them out: the new one counts from 1 again, so a
            // kept id could name another source's voice. Clips that were sounding are not
            // restarted.
            s->main_ = 0;
            s->oneShots_.clear();
        }
    }
    engine.setService<Audio>(a);
    engine.addSystem(a.get());
    log::infof("audio: {} backend", silent ? "silent" : a->backend().name());
}

void Audio::add(AudioSource* s) {
    s->audio_ = this;
    // Enabling again, or after installAudio has carried the list over, must not make a source sync
    // twice a frame.
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void Audio::remove(AudioSource* s) {
    std::erase(sources_, s);
    if (s->audio_ == this) s->audio_ = nullptr;
}
void Audio::add(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void Audio::remove(AudioListener* l) { std::erase(listeners_, l); }

AudioListener* Audio::listener() const {
    if (listeners_.size() > 1)
        log::once("audio.listeners", log::Level::Warn,
                  "audio: more than one AudioListener is enabled; the first one hears");
    return listeners_.empty() ? nullptr : listeners_.front();
}

VoiceId Audio::playAt(const AudioClipRef& clip, Vec3 position, float volume, float pitch) {
    if (!clip) return 0;
    VoiceStart v;
    v.clip = clip.shared();
    v.params.position = position;
    // The mix is applied once: no source updates this voice, so a later change of soundVolume does
    // not reach it. With volume 0.5 and soundVolume 0.8 it stays at 0.4.
    v.params.volume = volume * soundVolume;
    v.params.pitch = pitch;
    v.params.spatial = true;
    v.oneShot = true;
    return backend_->start(v);
}

void Audio::lateFrame(Engine& engine) {
    if (AudioListener* l = listener())
        backend_->setListener(l->object().position(), l->object().rotation(), masterVolume);
    else
        backend_->setListener({0, 0, 0}, identityQuat(), masterVolume);
    for (AudioSource* s : sources_) s->sync(*backend_);
    backend_->tick(engine.time().unscaledDelta);
}

VoiceId playClipAt(const AudioClipRef& clip, Vec3 position, float volume) {
    Engine* e = Engine::currentOrNull();
    if (!e) return 0;
    return Audio::of(*e).playAt(clip, position, volume);
}

// ------------------------------------------------------------------ source

void AudioSource::describe(Describe<AudioSource>& d) {
    d.SL_FIELD(clip)
        .SL_FIELD(volume)
        .SL_FIELD(pitch)
        .SL_FIELD(loop)
        .SL_FIELD(playOnAwake)
        .SL_FIELD(spatial)
        .SL_FIELD(minDistance)
        .SL_FIELD(maxDistance)
        .SL_FIELD(mute)
        .SL_FIELD(music);
    d.op("Play", &AudioSource::Play).op("Stop", &AudioSource::Stop).op("Pause", &AudioSource::Pause);
    d.op("UnPause", &AudioSource::UnPause);
}

void registerAudioComponents() {
    ClassRegistry::get().add<AudioSource>();
    ClassRegistry::get().add<AudioListener>();
}

void AudioSource::onEnable() {
    // A gun's shots overlap by a handful: room for them before the first, not one more per shot.
    if (oneShots_.capacity() == 0) oneShots_.reserve(16);
    // Joining comes before playing because add() sets audio_, from which params() reads the mix;
    // the other way round, the first clip would start as if the mix were 1.
    Audio::of(engine()).add(this);
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    // The main clip stops with its source; one-shots already under way run to their end.
    if (Audio* a = Audio::find(engine())) {
        if (main_) a->backend().stop(main_);
        a->remove(this);
    }
    main_ = 0;
    paused_ = false;
    // Just the ids are forgotten: running one-shots keep the position and volume of their last
    // update.
    oneShots_.clear();
}

void AudioSource::onDestroy() {
    if (Audio* a = Audio::find(engine())) {
        if (main_) a->backend().stop(main_);
        a->remove(this);
    }
    main_ = 0;
}

Vec3 AudioSource::position() const { return object().position(); }

VoiceParams AudioSource::params(float volumeScale) const {
    VoiceParams p;
    p.position = position();
    // Volume 0.8, scale 0.5 and a music mix of 0.5 give 0.2. masterVolume is left out because
    // lateFrame hands it to the listener; a source that has not joined gets a mix of 1.
    const float mix = audio_ ? (music ? audio_->musicVolume : audio_->soundVolume) : 1.0f;
    p.volume = mute ? 0.0f : std::max(0.0f, volume * volumeScale * mix);
    p.pitch = pitch;
    p.spatial = spatial;
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    return p;
}

void AudioSource::play() {
    if (!clip) {
        log::once("audio.noclip." + object().path(), log::Level::Warn,
                  object().path() + ": AudioSource has no clip to play");
        return;
    }
    if (!isActiveAndEnabled()) {
        log::once("audio.inactive." + object().path(), log::Level::Warn,
                  object().path() + ": AudioSource is disabled or its object inactive; the clip does not play");
        return;
    }
    AudioBackend& b = Audio::of(engine()).backend();
    if (main_) b.stop(main_);
    VoiceStart v;
    v.clip = clip.shared();
    v.params = params(1);
    v.loop = loop;
    v.owner = &object();
    main_ = b.start(v);
    paused_ = false;
}

void AudioSource::stop() {
    if (Audio* a = Audio::find(engine()); a && main_) a->backend().stop(main_);
    main_ = 0;
    paused_ = false;
}

void AudioSource::pause() {
    if (!main_ || paused_) return;
    if (Audio* a = Audio::find(engine())) a->backend().setPaused(main_, true);
    paused_ = true;
}

void AudioSource::unPause() {
    // On OpenAL, resuming a voice that is already playing would restart it from the beginning, so
    // the paused_ check matters.
    if (!main_ || !paused_) return;
    if (Audio* a = Audio::find(engine())) a->backend().setPaused(main_, false);
    paused_ = false;
}

void AudioSource::playOneShot(const AudioClipRef& c, float volumeScale) {
    if (!c) return;
    if (!isActiveAndEnabled()) {
        log::once("audio.inactive." + object().path(), log::Level::Warn,
                  object().path() + ": AudioSource is disabled or its object inactive; the clip does not play");
        return;
    }
    VoiceStart v;
    v.clip = c.shared();
    v.params = params(volumeScale);
    v.owner = &object();
    v.oneShot = true;
    if (VoiceId id = Audio::of(engine()).backend().start(v)) oneShots_.push_back({id, volumeScale});
}

bool AudioSource::isPlaying() const {
    Audio* a = Audio::find(engine());
    // active() is true for a paused voice, and main_ can outlive its voice until the next sync(),
    // hence all the checks.
    return a && main_ && !paused_ && a->backend().active(main_);
}

float AudioSource::time() const {
    Audio* a = Audio::find(engine());
    return a && main_ ? a->backend().playbackTime(main_) : 0.0f;
}

void AudioSource::sync(AudioBackend& b) {
    if (main_) {
        if (!b.active(main_)) {
            main_ = 0;
            paused_ = false;
        } else {
            b.update(main_, params(1));
        }
    }
    if (oneShots_.empty()) return;
    // Ended ids go first, so the loop below updates live voices. Each keeps its own scale, since
    // params() recomputes the volume from the source's current fields every frame.
    std::erase_if(oneShots_, [&](const OneShot& s) { return !b.active(s.id); });
    for (const OneShot& s : oneShots_) b.update(s.id, params(s.scale));
}

// ------------------------------------------------------------------ listener

void AudioListener::onEnable() { Audio::of(engine()).add(this); }

void AudioListener::onDisable() {
    if (Audio* a = Audio::find(engine())) a->remove(this);
}

}  // namespace sl
