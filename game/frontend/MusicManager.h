// Plays the background music: the current song of a list, repeated until something changes it;
// one per game, kept across scene changes.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

#include <vector>

namespace sl {

class AudioSource;

class MusicManager final : public Component {
    SL_COMPONENT(MusicManager)
public:
    static Ref<MusicManager> instance;

    std::vector<AudioClipRef> songs;
    int currentSong = 0;

    static void describe(Describe<MusicManager>& d);
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void changeMusic();
    void pauseMusic();
    void resumeMusic();

    AudioSource* source() const;

private:
    bool haveSongs();
    Ref<AudioSource> source_;
};

}  // namespace sl
