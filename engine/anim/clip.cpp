/*
 * Turns clip JSON into AnimClip objects and evaluates their curves at a given time. Clip text,
 * clip files and inline clips in a component field all go through parseClipJson, which hands each
 * curve to parseCurve. Clips read from files are shared through one mutex-guarded cache, so they
 * are handed out as const and must be copied before a change. AnimCurve::sample relies on what the
 * parser establishes: times that never decrease and one value for each time.
 */
#include "engine/anim/clip.h"

#include "engine/content/json_util.h"
#include "engine/content/load_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace sl {

using content::Json;

// The match is exact and case-sensitive; an unknown name returns false and leaves out as it was.
bool wrapModeFromName(std::string_view name, WrapMode& out) {
    if (name == "default") out = WrapMode::Default;
    else if (name == "once") out = WrapMode::Once;
    else if (name == "loop") out = WrapMode::Loop;
    else if (name == "clamp") out = WrapMode::Clamp;
    else return false;
    return true;
}

const char* wrapModeName(WrapMode w) {
    switch (w) {
    case WrapMode::Default: return "default";
    case WrapMode::Once: return "once";
    case WrapMode::Loop: return "loop";
    case WrapMode::Clamp: return "clamp";
    }
    return "default";
}

// ------------------------------------------------------------------ sampling

Vec4 AnimCurve::sample(float t) const {
    // For a rotation this value is the identity quaternion, for the other properties x, y and z
    // are zero.
    if (times.empty()) return Vec4(0, 0, 0, 1);
    // Outside its keys a curve holds its first or last value; looping is not handled here. These
    // two returns also leave t strictly between the end keys, so hi below is at least 1 and lo is
    // a valid index.
    if (t <= times.front() || times.size() == 1) return values.front();
    if (t >= times.back()) return values.back();
    // upper_bound finds the first key later than t. With times 0, 1, 1, 2 and t = 1 it gives hi =
    // 3 and lo = 2, so of two keys at one time the later one wins.
    size_t hi = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    size_t lo = hi - 1;
    float span = times[hi] - times[lo];
    float u = span > 0 ? (t - times[lo]) / span : 1.0f;
    if (interp == Interp::Step) return values[lo];
    // Eases in and out with zero slope at both keys: u = 0.25 becomes 0.0625 * 2.5 = 0.15625,
    // while 0.5 stays 0.5.
    if (interp == Interp::Smooth) u = u * u * (3 - 2 * u);
    if (property == Property::Rotation) {
        const Vec4& a = values[lo];
        const Vec4& b = values[hi];
        // The Quat constructor takes w first, whereas the curve stores x, y, z, w, hence the
        // reordering here and in the return.
        Quat q = glm::slerp(Quat(a.w, a.x, a.y, a.z), Quat(b.w, b.x, b.y, b.z), u);
        return Vec4(q.x, q.y, q.z, q.w);
    }
    return values[lo] + (values[hi] - values[lo]) * u;
}

// ------------------------------------------------------------------ parsing

namespace {

// Fills c as it goes and appends the keys, so c must start out fresh, and after a false return it
// may be half filled and has to be dropped.
bool parseCurve(const Json& j, const std::string& where, AnimCurve& c, std::string& error) {
    if (!j.is_object()) {
        error = where + ": expected an object, got " + content::typeName(j);
        return false;
    }
    if (j.contains("path")) {
        if (!j["path"].is_string()) {
            error = where + ": 'path' expects a text";
            return false;
        }
        c.path = j["path"].get<std::string>();
    }
    if (!j.contains("property") || !j["property"].is_string()) {
        error = where + ": needs a 'property' (position, rotation, scale, active or Component.field)";
        return false;
    }
    std::string prop = j["property"].get<std::string>();
    // Numbers expected per key: three for position, rotation and scale, one for active and
    // component fields.
    int width = 3;
    if (prop == "position") c.property = AnimCurve::Property::Position;
    else if (prop == "rotation") c.property = AnimCurve::Property::Rotation;
    else if (prop == "scale") c.property = AnimCurve::Property::Scale;
    else if (prop == "active") { c.property = AnimCurve::Property::Active; width = 1; }
    else if (auto dot = prop.find('.'); dot != std::string::npos && dot > 0 && dot + 1 < prop.size()) {
        // The name is split at its first dot, so "A.b.c" gives class "A" and field "b.c". A dot at
        // either end with no other before it, as in ".b" or "A.", falls through to the error.
        c.property = AnimCurve::Property::Field;
        c.className = prop.substr(0, dot);
        c.fieldName = prop.substr(dot + 1);
        width = 1;
    } else {
        error = where + ": unknown property '" + prop + "' (position, rotation, scale, active or Component.field)";
        return false;
    }
    std::string interp = j.value("interp", std::string("linear"));
    if (interp == "linear") c.interp = AnimCurve::Interp::Linear;
    else if (interp == "step") c.interp = AnimCurve::Interp::Step;
    else if (interp == "smooth") c.interp = AnimCurve::Interp::Smooth;
    else {
        error = where + ": unknown interp '" + interp + "' (linear, step, smooth)";
        return false;
    }
    // On and off have nothing in between, so a valid interp given for an active curve is
    // overridden.
    if (c.property == AnimCurve::Property::Active) c.interp = AnimCurve::Interp::Step;

    const Json* keys = j.contains("keys") ? &j["keys"] : nullptr;
    if (!keys || !keys->is_array() || keys->empty()) {
        error = where + ": needs 'keys', a list of [time, value]";
        return false;
    }
    // Starts far below any realistic time so that the first key passes the order test, even at a
    // negative time.
    float last = -1e30f;
    for (size_t k = 0; k < keys->size(); ++k) {
        const Json& key = (*keys)[k];
        std::string kw = fmt::format("{}: key {}", where, k);
        float t = 0;
        if (!key.is_array() || key.size() != 2 || !content::readNumber(key[0], t)) {
            error = kw + ": expected [time, value]";
            return false;
        }
        // The binary search in sample needs ordered times. Equal times are allowed and make an
        // instant jump between two values.
        if (t < last) {
            error = kw + ": times must not go backwards";
            return false;
        }
        last = t;
        Vec4 v(0, 0, 0, 1);
        const Json& val = key[1];
        if (width == 1) {
            if (val.is_boolean()) v.x = val.get<bool>() ? 1.0f : 0.0f;
            else if (!content::readNumber(val, v.x)) {
                error = kw + ": expected a number, got " + content::typeName(val);
                return false;
            }
        } else {
            float xyz[3];
            if (!content::readVec(val, xyz, 3)) {
                error = kw + ": expected [x, y, z], got " + content::typeName(val);
                return false;
            }
            if (c.property == AnimCurve::Property::Rotation) {
                // Angles become a quaternion per key, so whole turns are lost: two keys a full
                // turn apart give no motion, and a spin needs keys in between.
                Quat q = fromEuler(xyz[0], xyz[1], xyz[2]);
                // Keep neighbouring keys in one hemisphere so slerp takes the short way.
                if (!c.values.empty()) {
                    const Vec4& p = c.values.back();
                    // q and -q are the same rotation, so the flip changes no pose. The comparison
                    // uses the stored previous key, already flipped if it had to be, which carries
                    // the sign along the whole curve.
                    if (p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w < 0) q = -q;
                }
                v = Vec4(q.x, q.y, q.z, q.w);
            } else {
                v = Vec4(xyz[0], xyz[1], xyz[2], 0);
            }
        }
        c.times.push_back(t);
        c.values.push_back(v);
    }
    return true;
}

// Every member is optional, so an empty object gives a valid clip with no name and no curves;
// callers decide whether a name is required.
bool parseClipJson(const Json& j, const std::string& shown, AnimClip& out, std::string& error) {
    if (!j.is_object()) {
        error = shown + ": a clip is an object with \"name\" and \"curves\"";
        return false;
    }
    // Built in a local so that out changes only when the whole clip is valid.
    AnimClip clip;
    if (j.contains("name")) {
        if (!j["name"].is_string()) {
            error = shown + ": 'name' expects a text";
            return false;
        }
        clip.name = j["name"].get<std::string>();
    }
    if (j.contains("wrap")) {
        if (!j["wrap"].is_string() || !wrapModeFromName(j["wrap"].get<std::string>(), clip.wrap)) {
            error = shown + ": 'wrap' is one of once, loop, clamp, default";
            return false;
        }
    }
    if (j.contains("curves")) {
        const Json& cs = j["curves"];
        if (!cs.is_array()) {
            error = shown + ": 'curves' expects a list";
            return false;
        }
        for (size_t i = 0; i < cs.size(); ++i) {
            AnimCurve c;
            if (!parseCurve(cs[i], fmt::format("{}: curve {}", shown, i), c, error)) return false;
            // Without an explicit length the clip lasts as long as its longest curve: curves
            // ending at 1 and 2.5 give 2.5.
            clip.length = std::max(clip.length, c.endTime());
            clip.curves.push_back(std::move(c));
        }
    }
    if (j.contains("length")) {
        // Read after the curves so that an explicit length replaces the computed one, whether
        // shorter or longer. Past its last key a curve holds its final value.
        if (!content::readNumber(j["length"], clip.length) || clip.length < 0) {
            error = shown + ": 'length' expects a number of seconds, not negative";
            return false;
        }
    }
    // Unknown members are errors, so a misspelt setting is reported instead of being ignored;
    // "comment" is let through unread for notes.
    for (const auto& [k, v] : j.items())
        if (k != "name" && k != "wrap" && k != "curves" && k != "length" && k != "comment") {
            error = shown + ": unknown setting '" + k + "'";
            return false;
        }
    out = std::move(clip);
    return true;
}

std::mutex g_cacheMutex;
// Keyed by assets directory plus relative path. Nothing removes an entry, so a file changed while
// the program runs keeps its first loaded content.
std::map<std::string, std::shared_ptr<const AnimClip>> g_cache;

}  // namespace

// Does not touch the cache, and leaves the name empty if the text has none.
bool AnimClip::parse(std::string_view text, const std::string& shownName, AnimClip& out, std::string& error) {
    auto j = content::parseJsonText(std::string(text), shownName, error);
    return j && parseClipJson(*j, shownName, out, error);
}

// Returns null with error set on failure. Failures are not cached, so the next call reads the file
// again.
std::shared_ptr<const AnimClip> AnimClip::load(const std::string& assetsDir, const std::string& relativePath,
                                               std::string& error) {
    std::string full = assetsDir + "/" + relativePath;
    {
        // The lock is released before the file is read and parsed, so a slow load does not block
        // lookups of other clips.
        std::lock_guard lock(g_cacheMutex);
        if (auto it = g_cache.find(full); it != g_cache.end()) return it->second;
    }
    auto j = content::readJsonFile(full, relativePath, error);
    if (!j) return nullptr;
    auto clip = std::make_shared<AnimClip>();
    if (!parseClipJson(*j, relativePath, *clip, error)) return nullptr;
    if (clip->name.empty()) {
        // A file without a name is named after the file: "anim/camera_jump.json" -> "camera_jump".
        std::string base = relativePath.substr(relativePath.find_last_of('/') + 1);
        // Only the last extension is cut: "walk.fast.json" becomes "walk.fast".
        clip->name = base.substr(0, base.rfind('.'));
    }
    std::lock_guard lock(g_cacheMutex);
    // Two threads may have parsed the same file at once. emplace keeps the entry that got in
    // first, so both return the same clip and the later copy is dropped.
    return g_cache.emplace(full, std::move(clip)).first->second;
}

// ------------------------------------------------------------------ field codec

namespace {

// Accepts a path, an object with "file" and an optional "name", or a whole clip written inline.
// The presence of "file" decides, and other members beside it are not looked at.
bool readClipEntry(const Json& j, LoadContext& ctx, std::shared_ptr<const AnimClip>& out, std::string& error) {
    std::string file, rename;
    if (j.is_string()) {
        file = j.get<std::string>();
    } else if (j.is_object() && j.contains("file")) {
        if (!j["file"].is_string()) {
            error = "'file' expects a clip path under assets/";
            return false;
        }
        file = j["file"].get<std::string>();
        if (j.contains("name")) {
            if (!j["name"].is_string()) {
                error = "'name' expects a text";
                return false;
            }
            rename = j["name"].get<std::string>();
        }
    } else if (j.is_object()) {
        auto clip = std::make_shared<AnimClip>();
        if (!parseClipJson(j, "inline clip", *clip, error)) return false;
        // There is no file name to fall back on here, unlike in AnimClip::load.
        if (clip->name.empty()) {
            error = "an inline clip needs a \"name\"";
            return false;
        }
        out = std::move(clip);
        return true;
    } else {
        error = "expected a clip path, {\"file\": path} or a clip object, got " + content::typeName(j);
        return false;
    }
    // The empty test comes first because front() needs at least one character. Two dots in a row
    // are refused anywhere, even inside a name such as "a..b.json".
    if (file.empty() || file.find("..") != std::string::npos || file.front() == '/') {
        error = "clip path '" + file + "' must be relative to assets/ and stay inside it";
        return false;
    }
    auto clip = AnimClip::load(ctx.assetsDir, file, error);
    if (!clip) return false;
    if (!rename.empty() && rename != clip->name) {
        // The loaded clip is shared through the cache, so the new name goes on a private copy that
        // is not cached itself.
        auto copy = std::make_shared<AnimClip>(*clip);
        copy->name = rename;
        clip = std::move(copy);
    }
    out = std::move(clip);
    return true;
}

// member must point to a ClipSet. Its old clips are cleared first, null leaves the list empty, and
// after a bad entry the clips before it stay in the set.
bool readClipSet(const Json& j, void* member, LoadContext& ctx, std::string& error) {
    auto& set = *static_cast<ClipSet*>(member);
    set.clips.clear();
    if (j.is_null()) return true;
    if (!j.is_array()) {
        error = "expected a list of clips, got " + content::typeName(j);
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        std::shared_ptr<const AnimClip> clip;
        std::string e;
        if (!readClipEntry(j[i], ctx, clip, e)) {
            error = fmt::format("clip {}: {}", i, e);
            return false;
        }
        set.clips.push_back(std::move(clip));
    }
    return true;
}

}  // namespace

const FieldCodec& CodecFor<ClipSet>::get() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const FieldCodec c{"clip list", &readClipSet};
    return c;
}

}  // namespace sl
