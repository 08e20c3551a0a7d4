// The audio source a front-end audio manager plays through: the one on its own object, added
// (silent until given a clip, not playing on enable) when the scene put none there.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace sl {

inline AudioSource* managerAudioSource(Object& o) {
    if (auto* s = o.getComponent<AudioSource>()) return s;
    auto* s = o.addComponent<AudioSource>();
    s->playOnAwake = false;
    return s;
}

}  // namespace sl
