/*
 * Decodes sound files to interleaved 16-bit frames behind one interface, with libsndfile tried
 * first and stb_vorbis as the second choice for .ogg files. The open call picks a reader and then
 * refuses channel counts and rates outside its limits. SoundStream::fill pulls frames from such a
 * reader and rewinds it at the end when looping. Each reader owns its decoder handle and closes it
 * when destroyed.
 */
#include "engine/audio/sound_reader.h"

#include <sndfile.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>

namespace sl {

namespace {

class SndfileReader final : public SoundReader {
public:
    SndfileReader(SNDFILE* f, const SF_INFO& info) : f_(f) {
        channels_ = info.channels;
        sampleRate_ = info.samplerate;
        frames_ = info.frames > 0 ? size_t(info.frames) : 0;
    }
    ~SndfileReader() override { sf_close(f_); }
    long read(int16_t* out, size_t maxFrames) override {
        const sf_count_t got = sf_readf_short(f_, out, sf_count_t(maxFrames));
        // Zero frames can mean the end of the file or a fault, and only sf_error tells them apart.
        if (got < 0 || (got == 0 && sf_error(f_) != SF_ERR_NO_ERROR)) return -1;
        return long(got);
    }
    bool rewind() override { return sf_seek(f_, 0, SEEK_SET) == 0; }

private:
    SNDFILE* f_;
};

class VorbisReader final : public SoundReader {
public:
    explicit VorbisReader(stb_vorbis* v) : v_(v) {
        const stb_vorbis_info info = stb_vorbis_get_info(v);
        channels_ = info.channels;
        sampleRate_ = int(info.sample_rate);
        frames_ = stb_vorbis_stream_length_in_samples(v);
    }
    ~VorbisReader() override { stb_vorbis_close(v_); }
    long read(int16_t* out, size_t maxFrames) override {
        // stb_vorbis takes the buffer size as an int count of shorts but returns frames per
        // channel. Capping a read at 1048576 frames keeps the product small: stereo gives at most
        // 2097152 shorts. A larger request simply comes back short, and fill asks again.
        const int shorts = int(std::min<size_t>(maxFrames, 1u << 20) * size_t(channels_));
        const int got = stb_vorbis_get_samples_short_interleaved(v_, channels_, out, shorts);
        if (got == 0 && stb_vorbis_get_error(v_) != VORBIS__no_error &&
            stb_vorbis_get_error(v_) != VORBIS_need_more_data)
            return -1;
        return got;
    }
    bool rewind() override { return stb_vorbis_seek_start(v_) != 0; }

private:
    stb_vorbis* v_;
};

// Compares the last four characters exactly, so "a.ogg" matches and "a.OGG" does not.
bool isOgg(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".ogg") == 0; }

}  // namespace

std::unique_ptr<SoundReader> SoundReader::openVorbis(const std::string& path) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &error, nullptr);
    if (!v) return nullptr;
    return std::make_unique<VorbisReader>(v);
}

std::unique_ptr<SoundReader> SoundReader::open(const std::string& path, const std::string& shownName,
                                               std::string& error) {
    std::unique_ptr<SoundReader> r;
    SF_INFO info{};
    if (SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info)) {
        r = std::make_unique<SndfileReader>(f, info);
    } else {
        // Copied before the fallback runs, so the message gives libsndfile's reason even when
        // stb_vorbis fails as well.
        const std::string why = sf_strerror(nullptr);
        if (isOgg(path)) r = openVorbis(path);
        if (!r) {
            error = shownName + ": cannot be opened as a sound: " + why;
            return nullptr;
        }
    }
    // More than two channels is not a game sound, and a rate outside this range is a broken header.
    if (r->channels() < 1 || r->channels() > 2 || r->sampleRate() < 8000 || r->sampleRate() > 192000) {
        error = shownName + ": unsupported sound (" + std::to_string(r->channels()) + " channels, " +
                std::to_string(r->sampleRate()) + " Hz); use mono or stereo";
        // Leaving here destroys r, which closes the file.
        return nullptr;
    }
    return r;
}

// Asked for 250 frames of a looping 100-frame sound, this reads 100, rewinds, reads 100, rewinds
// and reads 50, leaving loops_ at 2 and framesRead_ up by 250.
size_t SoundStream::fill(int16_t* out, size_t frames) {
    size_t done = 0;
    const size_t ch = size_t(reader_->channels());
    // A sound that gives no frame after a rewind would spin here forever: one empty pass ends it.
    bool emptyPass = false;
    while (done < frames && !finished_) {
        // done counts frames while out is indexed by sample, hence the factor ch.
        const long got = reader_->read(out + done * ch, frames - done);
        if (got < 0) {
            // Frames decoded before the fault are still returned, and later calls return 0.
            failed_ = finished_ = true;
            break;
        }
        if (got > 0) {
            done += size_t(got);
            framesRead_ += size_t(got);
            emptyPass = false;
            continue;
        }
        // The rewind is tried last, only for a looping sound whose last pass gave frames. If it
        // fails, the sound counts as finished, not failed.
        if (!loop_ || emptyPass || !reader_->rewind()) {
            finished_ = true;
            break;
        }
        emptyPass = true;
        ++loops_;
    }
    return done;
}

}  // namespace sl
