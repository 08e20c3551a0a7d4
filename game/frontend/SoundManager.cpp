/*
 * Routes four named operations through one private play call, which puts the wanted clip on a
 * shared audio source and starts it. The source is found in awake, once this component has claimed
 * the static instance; onDestroy gives the claim up again.
 */
#include "game/frontend/SoundManager.h"

#include "engine/core/engine.h"
#include "engine/core/single_instance.h"
#include "game/frontend/ManagerAudio.h"

namespace sl {

Ref<SoundManager> SoundManager::instance;

void SoundManager::describe(Describe<SoundManager>& d) {
    d.SL_FIELD(soundToPlay);
    d.SL_FIELD(bulletSound);
    d.SL_FIELD(OkeyDokey);
    d.SL_FIELD(Reload);
    d.op("PlayOkey", &SoundManager::PlayOkey);
    d.op("Reloading", &SoundManager::Reloading);
    d.op("playSound", &SoundManager::playSound);
    d.op("playbulletSound", &SoundManager::playbulletSound);
}

void SoundManager::awake() {
    // When the claim fails, source_ stays empty and play returns at once, so this component makes
    // no sound.
    if (!claimSingleInstance(this, instance)) return;
    source_ = managerAudioSource(object());
}

void SoundManager::start() { engine().keepAcrossScenes(&object()); }

void SoundManager::onDestroy() { releaseSingleInstance(this, instance); }

AudioSource* SoundManager::source() const { return source_.get(); }

// One source: a new sound cuts off the one still playing.
void SoundManager::play(const AudioClipRef& clip) {
    if (!source_) return;
    source_->clip = clip;
    source_->play();
}

void SoundManager::PlayOkey() { play(OkeyDokey); }
void SoundManager::Reloading() { play(Reload); }
void SoundManager::playSound() { play(soundToPlay); }
void SoundManager::playbulletSound() { play(bulletSound); }

}  // namespace sl
