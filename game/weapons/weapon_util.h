// Small helpers the weapon components share: clip lookups that stay quiet for clips a model
// does not have, and the main camera.
#pragma once

#include "engine/anim/clip_player.h"
#include "engine/core/engine.h"

#include <string_view>

namespace sl::weapons {

// The named clip of `anim`, or null when there is no player or no such clip (no log line:
// many models leave out clips they never need).
inline ClipState* clipNamed(ClipPlayer* anim, std::string_view name) {
    if (!anim) return nullptr;
    for (const ClipState& s : anim->states())
        if (s.name() == name) return const_cast<ClipState*>(&s);
    return nullptr;
}

inline ClipPlayer* clipsOf(Object* o) { return o ? o->getComponent<ClipPlayer>() : nullptr; }

// Rewinds the clip, sets its speed and fades to it; nothing when the clip is missing.
inline void restartClip(ClipPlayer* anim, std::string_view name, float speed, float fade) {
    ClipState* s = clipNamed(anim, name);
    if (!s) return;
    s->time = speed < 0 ? s->length() : 0;
    s->speed = speed;
    anim->crossFade(name, fade);
}

inline Object* mainCamera(Engine& e) { return e.findWithTag("MainCamera"); }

}  // namespace sl::weapons
