// What a mission sounds like under the fight: its own music track and a looping bed of its
// place (wind over the outpost, water at the docks, the bunker's drone), on the level's root so
// that only the mission being played is heard. Both fade in when the level is switched on, stop
// while the game stands still (pause screen, focus loss) and go on from where they were after;
// the loop also stops under the level's water.
// The front end's MusicManager stays silent in a mission; this is the level's own sound.
//
//   {"type": "LevelSoundscape", "music": "music_mission.wav", "ambience": "ambience_wind.wav"}
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace sl {

class LevelSoundscape final : public Component {
    SL_COMPONENT(LevelSoundscape)
public:
    AudioClipRef music;         // follows the player's music volume
    AudioClipRef ambience;      // follows the sound volume
    float musicVolume = 0.45f;  // under the guns and the announcements
    float ambienceVolume = 0.6f;
    float fadeInTime = 2.5f;  // real seconds

    // The share of full volume `seconds` after the level was switched on.
    static float fadeAt(float seconds, float fadeInTime);

    static void describe(Describe<LevelSoundscape>& d);
    void start() override;
    void update() override;

    AudioSource* musicSource() const { return music_.get(); }
    AudioSource* ambienceSource() const { return ambience_.get(); }

private:
    Ref<AudioSource> bed(const char* name, const AudioClipRef& clip, bool isMusic);
    void apply();
    Ref<AudioSource> music_, ambience_;
    float clock_ = 0;
    bool held_ = false;
    bool heldByMe_[2] = {false, false};  // music, ambience
};

}  // namespace sl
