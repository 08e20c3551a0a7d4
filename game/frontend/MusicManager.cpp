#include "game/frontend/MusicManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "game/frontend/ManagerAudio.h"

namespace sl {

Ref<MusicManager> MusicManager::instance;

void MusicManager::describe(Describe<MusicManager>& d) {
    d.SL_FIELD(songs);
    d.SL_FIELD(currentSong);
    d.op("changeMusic", &MusicManager::changeMusic);
    d.op("pauseMusic", &MusicManager::pauseMusic);
    d.op("resumeMusic", &MusicManager::resumeMusic);
}

void MusicManager::awake() {
    if (!claimSingleInstance(this, instance)) return;
    source_ = managerAudioSource(object());
    // The player's music volume, not the sound volume, governs the songs.
    if (AudioSource* a = source_.get()) a->music = true;
}

void MusicManager::start() { engine().keepAcrossScenes(&object()); }

void MusicManager::onDestroy() { releaseSingleInstance(this, instance); }

AudioSource* MusicManager::source() const { return source_.get(); }

bool MusicManager::haveSongs() {
    if (!songs.empty()) return true;
    log::once("MusicManager.noSongs", log::Level::Warn, "MusicManager: no songs set; the music stays silent");
    return false;
}

void MusicManager::update() {
    if (!source_ || source_->isPlaying() || !haveSongs()) return;
    // The index is kept in range but not advanced: the current song repeats.
    const int n = static_cast<int>(songs.size());
    currentSong = ((currentSong % n) + n) % n;
    AudioClipRef& song = songs[static_cast<size_t>(currentSong)];
    if (source_->isActiveAndEnabled()) {
        // In the browser the recordings arrive after the splash has started its stand-in: the
        // next time a song starts, it is the recording.
        song = AudioClip::upgraded(song.shared());
        source_->clip = song;
        source_->play();
    } else {
        source_->clip = song;
    }
}

void MusicManager::pauseMusic() {
    if (source_) source_->setEnabled(false);
}

void MusicManager::resumeMusic() {
    if (source_) source_->setEnabled(true);
}

void MusicManager::changeMusic() {
    if (!source_) return;
    source_->stop();
    if (!haveSongs()) return;
    currentSong = currentSong >= static_cast<int>(songs.size()) - 1 ? 0 : currentSong + 1;
    source_->clip = songs[static_cast<size_t>(currentSong)];
    source_->play();
}

}  // namespace sl
