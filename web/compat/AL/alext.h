// Emscripten's OpenAL (over WebAudio) has no <AL/alext.h>. The engine includes it only for the
// loopback device of its audio tests, which a browser never offers: these declarations let the
// shared backend compile, and alcIsExtensionPresent() answers no at run time.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_STEREO_SOFT 0x1501
#define ALC_SHORT_SOFT 0x1402
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
