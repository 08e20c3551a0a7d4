/*
 * Plays mission voice lines through one audio source. The public operations end in play(),
 * directly or through the random choice in playOneOf(), and play() puts its clip on that shared
 * source. awake() claims the single instance and start() finds the source; until then, requests
 * are dropped silently.
 */
#include "game/frontend/AnnouncementSound.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/single_instance.h"
#include "game/frontend/ManagerAudio.h"
#include "game/frontend/SoundManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace sl {

Ref<AnnouncementSound> AnnouncementSound::instance;

void AnnouncementSound::describe(Describe<AnnouncementSound>& d) {
    d.SL_FIELD(FirstBlood);
    d.SL_FIELD(ClearAreaSecure);
    d.SL_FIELD(AppreciationSound);
    d.SL_FIELD(KillingSounds);
    d.op("PlayKillSound", &AnnouncementSound::PlayKillSound);
    d.op("AreaSecureClearSound", &AnnouncementSound::AreaSecureClearSound);
    d.op("FirstBloodSound", &AnnouncementSound::FirstBloodSound);
    d.op("AppreciatingSounds", &AnnouncementSound::AppreciatingSounds);
}

// No release on destruction: a destroyed instance already reads as gone.
void AnnouncementSound::awake() { claimSingleInstance(this, instance); }

void AnnouncementSound::start() {
    audioSource = managerAudioSource(object());
    SoundManager = engine().findOfType<sl::SoundManager>();
    // By class name, so the announcer does not depend on the mission controller's code.
    GameLogic.setHandle({});
    for (Object* root : engine().allRoots()) {
        if (!root->activeInHierarchy()) continue;
        for (Component* c : root->getComponentsInChildren<Component>())
            if (c->classInfo().name == "GameLogic") {
                GameLogic.setHandle(c->handle());
                // The first match leaves start() altogether, so a step added after the loop would
                // be skipped; put it before the search.
                return;
            }
    }
}

void AnnouncementSound::update() {
    // Reset each frame, so a volume set elsewhere on this source does not last.
    if (audioSource) audioSource->volume = 1.0f;
}

void AnnouncementSound::play(const AudioClipRef& clip) {
    if (!audioSource) return;
    audioSource->clip = clip;
    audioSource->play();
}

void AnnouncementSound::playOneOf(const std::vector<AudioClipRef>& list, size_t count, const char* what) {
    // Checked before the draw, because an index below count could otherwise lie past the end of
    // the list. The log key contains the list's name, so each list warns separately.
    if (list.size() < count) {
        log::once(fmt::format("AnnouncementSound.{}", what), log::Level::Warn,
                  fmt::format("AnnouncementSound: {} needs at least {} clip(s), has {}; nothing played", what, count,
                              list.size()));
        return;
    }
    play(list[engine().random().index(count)]);
}

void AnnouncementSound::PlayKillSound() {
    // At least one clip is demanded even of an empty list: size 0 gives count 1, the check 0 < 1
    // holds, and a warning replaces a draw from nothing.
    playOneOf(KillingSounds, std::max<size_t>(1, KillingSounds.size()), "KillingSounds");
}

void AnnouncementSound::AreaSecureClearSound() { playOneOf(ClearAreaSecure, 2, "ClearAreaSecure"); }

void AnnouncementSound::FirstBloodSound() { play(FirstBlood); }

void AnnouncementSound::AppreciatingSounds() { playOneOf(AppreciationSound, 3, "AppreciationSound"); }

}  // namespace sl
