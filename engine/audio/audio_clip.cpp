#include "engine/audio/audio_clip.h"

#include "engine/content/art_dir.h"

#include "engine/content/json_util.h"
#include "engine/content/load_context.h"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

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
    SF_INFO info{};
    SNDFILE* f = sf_open(fullPath.c_str(), SFM_READ, &info);
    if (!f) {
        error = shownName + ": cannot be opened as a sound: " + sf_strerror(nullptr);
        return nullptr;
    }
    // Longer than ten minutes or more than two channels is not a game sound: refuse rather than
    // decode hundreds of megabytes.
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 8000 || info.samplerate > 192000 ||
        info.frames > sf_count_t(info.samplerate) * 600) {
        sf_close(f);
        error = shownName + ": unsupported sound (" + std::to_string(info.channels) + " channels, " +
                std::to_string(info.samplerate) + " Hz); use mono or stereo, under ten minutes";
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->name = shownName;
    c->channels = info.channels;
    c->sampleRate = info.samplerate;
    c->samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_count_t got = sf_readf_short(f, c->samples.data(), info.frames);
    sf_close(f);
    if (got < 0) {
        error = shownName + ": could not be decoded";
        return nullptr;
    }
    c->samples.resize(size_t(got) * size_t(info.channels));
    return c;
}

std::string AudioClip::packagedName(const std::string& relative) {
    const size_t dot = relative.rfind('.');
    return (dot == std::string::npos ? relative : relative.substr(0, dot)) + ".ogg";
}

namespace {
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<const AudioClip>> g_cache;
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
        if (auto it = g_cache.find(full); it != g_cache.end()) return it->second;
    }
    // A packaged recording of the same name (audio/shot.ogg for "shot.wav") replaces the
    // generated stand-in when the art was extracted and it decodes; otherwise the stand-in plays.
    std::shared_ptr<const AudioClip> clip;
    if (const std::string packaged = artFile("audio/" + packagedName(relative)); !packaged.empty()) {
        std::string ignored;
        clip = decode(packaged, "art/audio/" + packagedName(relative), ignored);
    }
    if (!clip) clip = decode(full, "audio/" + relative, error);
    if (!clip) return nullptr;
    auto named = std::const_pointer_cast<AudioClip>(clip);
    named->name = relative;
    std::lock_guard lock(g_mutex);
    return g_cache.emplace(full, std::move(clip)).first->second;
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
    size_t before = problems.size();
    fs::path root = fs::path(assetsDir) / "audio";
    std::error_code ec;
    if (!fs::exists(root, ec)) return true;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && (it->path().extension() == ".wav" || it->path().extension() == ".ogg"))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string error;
        if (!AudioClip::decode(f.string(), fs::relative(f, assetsDir).generic_string(), error))
            problems.push_back(error);
    }
    return problems.size() == before;
}

}  // namespace sl
