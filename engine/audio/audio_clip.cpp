#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_reader.h"

#include "engine/content/art_dir.h"

#include "engine/content/json_util.h"
#include "engine/content/load_context.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace sl {

const std::string& AudioClipRef::name() const {
    static const std::string none;
    return clip_ ? clip_->name : none;
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, int channels, int sampleRate,
                                                        std::vector<int16_t> samples) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->channels = channels;
    c->sampleRate = sampleRate;
    c->samples = std::move(samples);
    return c;
}

std::shared_ptr<const AudioClip> AudioClip::decode(const std::string& fullPath, const std::string& shownName,
                                                   std::string& error) {
    auto reader = SoundReader::open(fullPath, shownName, error);
    if (!reader) return nullptr;
    auto c = std::make_shared<AudioClip>();
    c->name = shownName;
    c->channels = reader->channels();
    c->sampleRate = reader->sampleRate();
    const size_t ch = size_t(c->channels);
    // At 44100 Hz the limit is 441000 frames: exactly that many are decoded whole, one more
    // streams.
    if (float(reader->frames()) > kStreamAboveSeconds * float(c->sampleRate)) {
        // Only the start is decoded now, so a file that is not really a sound fails at load and
        // not in the middle of a mission.
        std::vector<int16_t> probe(4096 * ch);
        if (reader->read(probe.data(), 4096) <= 0) {
            error = shownName + ": could not be decoded";
            return nullptr;
        }
        c->streamPath = fullPath;
        c->streamFrames = reader->frames();
        return c;
    }
    c->samples.resize(reader->frames() * ch);
    size_t got = 0;
    while (got < reader->frames()) {
        const long n = reader->read(c->samples.data() + got * ch, reader->frames() - got);
        if (n < 0) {
            error = shownName + ": could not be decoded";
            return nullptr;
        }
        // A file may end before its announced length. If 1000 stereo frames are announced and 900
        // arrive, the trim below leaves 1800 samples, so length() matches what plays.
        if (n == 0) break;
        got += size_t(n);
    }
    c->samples.resize(got * ch);
    return c;
}

std::string AudioClip::packagedName(const std::string& relative) {
    const size_t dot = relative.rfind('.');
    return (dot == std::string::npos ? relative : relative.substr(0, dot)) + ".ogg";
}

namespace {
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<const AudioClip>> g_cache;
std::set<std::string> g_badArt;  // packaged files that did not decode: not tried again
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::load(const std::string& assetsDir, const std::string& relative,
                                                 std::string& error) {
    if (relative.empty() || relative.front() == '/' || relative.find("..") != std::string::npos) {
        error = "audio clip '" + relative + "' must be a path under assets/audio/ that stays inside it";
        return nullptr;
    }
    std::string full = assetsDir + "/audio/" + relative;
    {
        std::lock_guard lock(g_mutex);
        if (auto it = g_cache.find(full); it != g_cache.end() && it->second->packaged) return it->second;
    }
    // A stand-in is kept until the packaged recording shows up (the browser fetches it late).
    std::string art = artFile("audio/" + packagedName(relative));
    if (!art.empty()) {
        std::lock_guard lock(g_mutex);
        if (g_badArt.count(art)) art.clear();
    }
    if (art.empty()) {
        std::lock_guard lock(g_mutex);
        if (auto it = g_cache.find(full); it != g_cache.end()) return it->second;
    }
    // A packaged recording of the same name (audio/shot.ogg for "shot.wav") replaces the
    // generated stand-in when the art was extracted and it decodes; otherwise the stand-in plays.
    std::shared_ptr<const AudioClip> clip;
    bool packaged = false;
    if (!art.empty()) {
        std::string ignored;
        clip = decode(art, "art/audio/" + packagedName(relative), ignored);
        packaged = clip != nullptr;
        if (!packaged) {
            std::lock_guard lock(g_mutex);
            g_badArt.insert(art);
        }
    }
    if (!clip) clip = decode(full, "audio/" + relative, error);
    if (!clip) return nullptr;
    // Writing through the const is allowed while this call holds the sole reference to a clip
    // decode() has just made. Once it is cached, others share it and it must not change.
    auto named = std::const_pointer_cast<AudioClip>(clip);
    named->name = relative;
    named->assetsDir = assetsDir;
    named->packaged = packaged;
    std::lock_guard lock(g_mutex);
    auto& slot = g_cache[full];
    // A stand-in cached earlier gives way to the recording that has arrived since.
    if (!slot || (packaged && !slot->packaged)) slot = std::move(clip);
    return slot;
}

// Returns the same pointer when there is nothing better, so comparing pointers tells a caller
// whether the clip changed.
std::shared_ptr<const AudioClip> AudioClip::upgraded(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || clip->packaged || clip->assetsDir.empty()) return clip;
    if (artFile("audio/" + packagedName(clip->name)).empty()) return clip;
    std::string error;
    auto better = load(clip->assetsDir, clip->name, error);
    return better ? better : clip;
}

namespace {

bool readClip(const nlohmann::json& j, void* member, LoadContext& ctx, std::string& error) {
    auto& ref = *static_cast<AudioClipRef*>(member);
    if (j.is_null()) {
        ref = {};
        return true;
    }
    if (!j.is_string()) {
        error = "expected an audio clip path under assets/audio/, got " + content::typeName(j);
        return false;
    }
    std::string path = j.get<std::string>();
    // Either "sfx/shot.wav" or the same with the folder spelled out.
    if (path.rfind("audio/", 0) == 0) path = path.substr(6);
    auto clip = AudioClip::load(ctx.assetsDir, path, error);
    // On failure the member keeps its old value.
    if (!clip) return false;
    ref = AudioClipRef(std::move(clip));
    return true;
}

}  // namespace

const FieldCodec& CodecFor<AudioClipRef>::get() {
    static const FieldCodec c{"audio clip", &readClip};
    return c;
}

bool checkAudioFolder(const std::string& assetsDir, std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    // The caller's list may already hold problems from other checks, so success means that it did
    // not grow, not that it is empty.
    size_t before = problems.size();
    fs::path root = fs::path(assetsDir) / "audio";
    std::error_code ec;
    if (!fs::exists(root, ec)) return true;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && (it->path().extension() == ".wav" || it->path().extension() == ".ogg"))
            files.push_back(it->path());
    // Directory order is unspecified; sorting keeps the reports in the same order from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string error;
        if (!AudioClip::decode(f.string(), fs::relative(f, assetsDir).generic_string(), error))
            problems.push_back(error);
    }
    return problems.size() == before;
}

}  // namespace sl
