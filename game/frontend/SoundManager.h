// Plays the interface click and a few one-shot game sounds through the audio source on its
// object; one per game, kept across scene changes.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace sl {

class AudioSource;

class SoundManager final : public Component {
    SL_COMPONENT(SoundManager)
public:
    static Ref<SoundManager> instance;

    AudioClipRef soundToPlay;  // the button click
    AudioClipRef bulletSound;
    AudioClipRef OkeyDokey;  // played when a mission starts
    AudioClipRef Reload;

    static void describe(Describe<SoundManager>& d);
    void awake() override;
    void start() override;
    void onDestroy() override;

    void PlayOkey();
    void Reloading();
    void playSound();
    void playbulletSound();

    AudioSource* source() const;

private:
    void play(const AudioClipRef& clip);
    Ref<AudioSource> source_;
};

}  // namespace sl
