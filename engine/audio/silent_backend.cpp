/*
 * Plays sounds without producing any output: a voice is just its parameters and a clock, which
 * tick moves on until a voice that does not loop reaches its clip's length. Map entries move
 * between voices_ and spare_ as sounds start and end, so an ended voice's entry serves a later
 * one. Ids come from a counter, and a call with an id that has ended changes nothing or returns
 * false, zero or null.
 */
#include "engine/audio/audio_backend.h"
#include "engine/core/object.h"

#include <cmath>

namespace sl {

// As many voices as a device mixes, made up front: a sound started mid-fight takes a spare entry.
SilentAudioBackend::SilentAudioBackend() {
    constexpr VoiceId kVoices = 128;
    voices_.reserve(kVoices * 2);
    spare_.reserve(kVoices * 2);
    for (VoiceId id = 1; id <= kVoices; ++id) voices_[id] = Voice{};
    // Extracting keeps the entry's memory, so ids 1 to 128 are only placeholders and the map is
    // empty again after this loop.
    for (VoiceId id = 1; id <= kVoices; ++id) spare_.push_back(voices_.extract(id));
}

VoiceId SilentAudioBackend::start(const VoiceStart& v) {
    VoiceId id = next_++;
    Voice voice;
    voice.params = v.params;
    voice.loop = v.loop;
    // Without a clip the length is 0, so a voice that does not loop ends at the next tick, even
    // when paused.
    voice.length = v.clip ? v.clip->length() : 0.0f;
    if (!spare_.empty()) {
        auto node = std::move(spare_.back());
        spare_.pop_back();
        // A key can be changed only while the entry is outside the map. The whole value is
        // replaced too, since the entry still holds the last voice's time and pause state.
        node.key() = id;
        node.mapped() = voice;
        voices_.insert(std::move(node));
    } else {
        voices_[id] = voice;
    }
    if (recording_)
        starts_.push_back(Record{v.clip ? v.clip->name : std::string(), v.params.position, v.params.volume,
                                 v.params.pitch, v.params.spatial, v.loop, v.oneShot,
                                 v.owner ? v.owner->path() : std::string("(at point)"), id});
    return id;
}

void SilentAudioBackend::update(VoiceId id, const VoiceParams& p) {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.params = p;
}

void SilentAudioBackend::setPaused(VoiceId id, bool paused) {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.paused = paused;
}

void SilentAudioBackend::stop(VoiceId id) {
    if (auto it = voices_.find(id); it != voices_.end()) spare_.push_back(voices_.extract(it));
}

bool SilentAudioBackend::active(VoiceId id) const { return voices_.count(id) != 0; }

float SilentAudioBackend::playbackTime(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0.0f : it->second.time;
}

const VoiceParams* SilentAudioBackend::voice(VoiceId id) const {
    auto it = voices_.find(id);
    // The pointer leads into the map entry, which may belong to another sound once this voice
    // ends.
    return it == voices_.end() ? nullptr : &it->second.params;
}

void SilentAudioBackend::setListener(Vec3 position, Quat, float) { listenerPos_ = position; }

void SilentAudioBackend::tick(float realDelta) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused) {
            // Pitch speeds playback up or slows it down, as a real device would.
            v.time += realDelta * std::abs(v.params.pitch);
            // With a length of 2 s, a time of 2.3 wraps to 0.3, keeping the overshoot.
            if (v.loop && v.length > 0) v.time = std::fmod(v.time, v.length);
        }
        if (!v.loop && v.time >= v.length) {
            // Taken first, because extracting the entry makes its own iterator unusable for
            // stepping on.
            auto next = std::next(it);
            spare_.push_back(voices_.extract(it));
            it = next;
        } else {
            ++it;
        }
    }
}

}  // namespace sl
