// Sounds (WAV, OGG), loaded once per path and shared, and the clip field type scene data uses: a
// path under assets/audio/ ("sfx/shot.wav"). Short sounds are decoded whole; long ones (music,
// ambience beds) only keep their file and are decoded piece by piece as they play: a four-minute
// stereo track is about 40 MB decoded, a few hundred KB streamed.
#pragma once

#include "engine/core/describe.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sl {

struct AudioClip {
    std::string name;       // the path under assets/audio/, as scene data wrote it
    std::string assetsDir;  // where it was loaded from (empty for clips made in code)
    bool packaged = false;  // the packaged recording, not the generated stand-in
    int channels = 1;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // interleaved; empty for a streamed clip
    std::string streamPath;        // a streamed clip's file
    size_t streamFrames = 0;       // and its length in frames
    bool streamed() const { return !streamPath.empty(); }
    float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.0f; }
    size_t frames() const {
        if (streamed()) return streamFrames;
        return channels > 0 ? samples.size() / size_t(channels) : 0;
    }

    // Sounds longer than this stream rather than decode whole.
    static constexpr float kStreamAboveSeconds = 10.0f;

    // Decodes a file (or, past kStreamAboveSeconds, checks that its start decodes and keeps it
    // for streaming); null with `error` ("audio/x.wav: cannot be opened: ...") on failure.
    static std::shared_ptr<const AudioClip> decode(const std::string& fullPath, const std::string& shownName,
                                                   std::string& error);
    // Loads `relative` under `<assetsDir>/audio/` once and shares it afterwards; a packaged
    // recording at `<artDir>/audio/<packagedName>` is preferred when it is there and decodes.
    static std::string packagedName(const std::string& relative);  // "guns/shot.wav" -> "guns/shot.ogg"
    static std::shared_ptr<const AudioClip> load(const std::string& assetsDir, const std::string& relative,
                                                 std::string& error);
    // The same clip, or its packaged recording when that has appeared since `clip` was loaded as
    // the stand-in (the browser build fetches the recordings after the first scene is up).
    static std::shared_ptr<const AudioClip> upgraded(const std::shared_ptr<const AudioClip>& clip);
    // A clip made in code (tests, generated tones).
    static std::shared_ptr<const AudioClip> fromSamples(std::string name, int channels, int sampleRate,
                                                        std::vector<int16_t> samples);
};

// A clip field: empty reads as "no clip set".
class AudioClipRef {
public:
    AudioClipRef() = default;
    AudioClipRef(std::shared_ptr<const AudioClip> c) : clip_(std::move(c)) {}  // NOLINT
    const AudioClip* get() const { return clip_.get(); }
    const AudioClip* operator->() const { return clip_.get(); }
    explicit operator bool() const { return clip_ != nullptr; }
    bool operator==(const AudioClipRef& o) const { return clip_ == o.clip_; }
    const std::shared_ptr<const AudioClip>& shared() const { return clip_; }
    const std::string& name() const;
    float length() const { return clip_ ? clip_->length() : 0.0f; }

private:
    std::shared_ptr<const AudioClip> clip_;
};

template <>
struct CodecFor<AudioClipRef> {
    static const FieldCodec& get();
};

}  // namespace sl

namespace sl {
// Content check: every .wav and .ogg under <assetsDir>/audio/ must decode. Appends one line per
// problem; true when none.
bool checkAudioFolder(const std::string& assetsDir, std::vector<std::string>& problems);
}  // namespace sl
