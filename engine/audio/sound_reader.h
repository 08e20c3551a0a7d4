// Reads a sound file a piece at a time: libsndfile for what it opens (WAV, and OGG where it was
// built with Vorbis), stb_vorbis for OGG otherwise (the browser build's libsndfile has no codecs).
// Long sounds are decoded through this as they play instead of being held whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sl {

class SoundReader {
public:
    virtual ~SoundReader() = default;

    // Opens `path`; null with `error` ("<shownName>: cannot be opened as a sound: ...") on failure.
    static std::unique_ptr<SoundReader> open(const std::string& path, const std::string& shownName, std::string& error);
    // OGG Vorbis through stb_vorbis alone: what `open` falls back to.
    static std::unique_ptr<SoundReader> openVorbis(const std::string& path);

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    size_t frames() const { return frames_; }  // as the file's header reports it

    // Up to `maxFrames` interleaved frames into `out`; fewer at the end of the file, 0 after it,
    // -1 when the data cannot be decoded.
    virtual long read(int16_t* out, size_t maxFrames) = 0;
    // Back to the first frame; false when the file cannot seek.
    virtual bool rewind() = 0;

protected:
    int channels_ = 0;
    int sampleRate_ = 0;
    size_t frames_ = 0;
};

// A sound read on and on: at its end it starts again from the first frame in the same call, so
// a loop has neither a gap nor a repeated frame at the seam.
class SoundStream {
public:
    SoundStream(std::unique_ptr<SoundReader> reader, bool loop) : reader_(std::move(reader)), loop_(loop) {}

    const SoundReader& reader() const { return *reader_; }
    // Fills up to `frames` frames; returns how many were written (fewer only at the end of a
    // sound that does not loop, or on a decoding fault, after which `failed()` holds).
    size_t fill(int16_t* out, size_t frames);
    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    size_t framesRead() const { return framesRead_; }  // across loops
    int loops() const { return loops_; }

private:
    std::unique_ptr<SoundReader> reader_;
    bool loop_;
    bool finished_ = false, failed_ = false;
    size_t framesRead_ = 0;
    int loops_ = 0;
};

}  // namespace sl
