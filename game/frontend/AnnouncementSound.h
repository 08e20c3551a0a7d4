// Voice announcements during missions (a kill call after every enemy death, first blood, area
// secure, appreciation), through the audio source on its object; one per game.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

#include <vector>

namespace sl {

class AudioSource;
class GameLogic;
class SoundManager;

class AnnouncementSound final : public Component {
    SL_COMPONENT(AnnouncementSound)
public:
    static Ref<AnnouncementSound> instance;

    Ref<AudioSource> audioSource;         // own audio source, found at start
    Ref<sl::GameLogic> GameLogic;         // found at start; not read by any operation
    Ref<sl::SoundManager> SoundManager;   // found at start; not read by any operation
    AudioClipRef FirstBlood;
    std::vector<AudioClipRef> ClearAreaSecure;    // only the first two are ever chosen
    std::vector<AudioClipRef> AppreciationSound;  // only the first three are ever chosen
    std::vector<AudioClipRef> KillingSounds;

    static void describe(Describe<AnnouncementSound>& d);
    void awake() override;
    void start() override;
    void update() override;

    void PlayKillSound();
    void AreaSecureClearSound();
    void FirstBloodSound();
    void AppreciatingSounds();

private:
    // A clip picked uniformly from the first `count` of `list`; a list too short plays nothing.
    void playOneOf(const std::vector<AudioClipRef>& list, size_t count, const char* what);
    void play(const AudioClipRef& clip);
};

}  // namespace sl
