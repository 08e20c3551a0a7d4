#include "game/ambience/LevelSoundscape.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/world/volumes/WaterZone.h"

#include <algorithm>

namespace sl {

void LevelSoundscape::describe(Describe<LevelSoundscape>& d) {
    d.SL_FIELD(music).SL_FIELD(ambience).SL_FIELD(musicVolume).SL_FIELD(ambienceVolume).SL_FIELD(fadeInTime);
}

float LevelSoundscape::fadeAt(float seconds, float fadeInTime) {
    if (fadeInTime <= 0) return 1;
    const float k = std::clamp(seconds / fadeInTime, 0.0f, 1.0f);
    return k * k * (3 - 2 * k);  // eases in and settles without a step
}

Ref<AudioSource> LevelSoundscape::bed(const char* name, const AudioClipRef& clip, bool isMusic) {
    if (!clip) return {};
    Object* o = engine().createObject(name);
    o->setParent(&object(), false);
    auto* s = o->addComponent<AudioSource>();
    s->playOnAwake = false;
    s->loop = true;
    s->spatial = false;
    s->music = isMusic;
    s->clip = clip;
    s->volume = 0;
    s->play();
    return s;
}

void LevelSoundscape::start() {
    music_ = bed("SoundscapeMusic", music, true);
    ambience_ = bed("SoundscapeAmbience", ambience, false);
    // The place is not heard under its water; the zones pause it there and start it on surfacing.
    if (ambience_)
        for (WaterZone* w : object().getComponentsInChildren<WaterZone>(true))
            w->aboveWaterAudioSources.push_back(ambience_);
    apply();
}

void LevelSoundscape::update() {
    const bool still = engine().time().timeScale <= 0;
    if (still != held_) {
        held_ = still;
        int k = 0;
        for (AudioSource* s : {music_.get(), ambience_.get()}) {
            bool& mine = heldByMe_[k++];
            if (!s) continue;
            // Only what this paused goes on again: the water may be holding the loop too.
            if (still) {
                mine = s->isPlaying();
                if (mine) s->pause();
            } else if (mine) {
                s->unPause();
                mine = false;
            }
        }
    }
    if (!still) clock_ += engine().time().unscaledDelta;
    apply();
}

void LevelSoundscape::apply() {
    const float k = fadeAt(clock_, fadeInTime);
    if (music_) music_->volume = musicVolume * k;
    if (ambience_) ambience_->volume = ambienceVolume * k;
}

}  // namespace sl
