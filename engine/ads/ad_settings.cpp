/*
 * Reads ad unit ids and publisher details from two JSON files under an assets directory and builds
 * store page addresses from such values. Problems are collected as text, and a value that fails
 * its form check is blanked. The address builders return an empty string for input they can't use,
 * so a blanked value yields no address. adSettings() loads on first use and keeps the result until
 * setAdSettings() replaces it or resetAdSettings() drops it. One mutex guards that cache and the
 * platform override.
 */
#include "engine/ads/ad_settings.h"

#include "engine/ads/ad_network.h"
#include "engine/content/content.h"
#include "engine/content/json_util.h"
#include "engine/core/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

namespace sl::ads {

namespace {

using content::Json;

// The empty test is needed because all_of is true for an empty range. Taking unsigned char keeps
// bytes above 0x7f from reaching isdigit as negative values, which is undefined.
bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool isHttpsAddress(const std::string& s) {
    // The scheme is 8 characters long, so at least one more must follow it. Only the scheme and
    // the absence of spaces and control characters are checked.
    if (s.rfind("https://", 0) != 0 || s.size() <= 8) return false;
    return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool isSlug(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::islower(c) || std::isdigit(c) || c == '-';
    });
}

bool isPackageId(const std::string& s) {
    // Reverse-domain form: letters, digits and underscores in at least two dot-separated parts.
    if (s.empty() || s.front() == '.' || s.back() == '.' || s.find('.') == std::string::npos) return false;
    // With dots at both ends already ruled out, this leaves no empty part: "com.game" passes,
    // "com..game" does not.
    if (s.find("..") != std::string::npos) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '.'; });
}

// Reads a text member; a missing member is a problem when `required`, a non-text one always.
std::string text(const Json& obj, const char* key, const std::string& where, std::vector<std::string>& problems,
                 bool required = true) {
    auto it = obj.find(key);
    // An explicit JSON null counts as missing, so an optional member may be written as null
    // without a problem.
    if (it == obj.end() || it->is_null()) {
        if (required) problems.push_back(fmt::format("{}: '{}' is missing", where, key));
        return {};
    }
    if (!it->is_string()) {
        problems.push_back(fmt::format("{}: '{}' must be text, got {}", where, key, content::typeName(*it)));
        return {};
    }
    std::string v = it->get<std::string>();
    if (required && v.empty()) problems.push_back(fmt::format("{}: '{}' is empty", where, key));
    return v;
}

// A settings file that must hold one JSON object; null (with the problem noted) otherwise.
std::optional<Json> readObjectFile(const std::string& dir, const std::string& file, std::vector<std::string>& problems) {
    std::string err;
    auto j = content::readJsonFile(dir + "/" + file, file, err);
    if (!j) {
        problems.push_back(err);
        return std::nullopt;
    }
    if (!j->is_object()) {
        problems.push_back(file + ": expected an object");
        return std::nullopt;
    }
    return j;
}

void readUnits(const std::string& dir, AdUnits& u, std::vector<std::string>& problems) {
    const std::string file = "config/ad_units.json";
    auto j = readObjectFile(dir, file, problems);
    if (!j) return;
    // Remembers the problem count so that primaryOk is true only if this section added none,
    // whatever the list held before.
    size_t before = problems.size();
    if (auto p = j->find("primary"); p != j->end() && p->is_object()) {
        std::string where = file + ": primary";
        u.banner = text(*p, "banner", where, problems);
        u.rewarded = text(*p, "rewarded", where, problems);
        u.appOpen = text(*p, "appOpen", where, problems);
        auto list = p->find("interstitials");
        if (list == p->end() || !list->is_array() || list->size() != 3) {
            problems.push_back(where + ": 'interstitials' must be a list of three unit ids");
        } else {
            // A bad entry leaves its own slot unset while the others are still stored. The message
            // counts from 1, so index 0 is reported as interstitial 1.
            for (size_t i = 0; i < 3; ++i) {
                if ((*list)[i].is_string() && !(*list)[i].get<std::string>().empty())
                    u.interstitial[i] = (*list)[i].get<std::string>();
                else
                    problems.push_back(fmt::format("{}: interstitial {} must be a unit id", where, i + 1));
            }
        }
        u.primaryOk = problems.size() == before;
    } else {
        problems.push_back(file + ": 'primary' is missing");
    }
    // Counting starts again here, so a problem in the primary section does not hold back secondOk.
    before = problems.size();
    if (auto s = j->find("second"); s != j->end() && s->is_object()) {
        std::string where = file + ": second";
        u.sdkKey = text(*s, "sdkKey", where, problems);
        // An empty key was already reported by text(), so it is not reported twice. A malformed
        // one is cleared, and the added problem keeps secondOk false.
        if (!u.sdkKey.empty() && !isValidSdkKey(u.sdkKey)) {
            problems.push_back(fmt::format("{}: 'sdkKey' must be 86 letters, digits, '-' or '_' (got {} characters)",
                                           where, u.sdkKey.size()));
            u.sdkKey.clear();
        }
        u.secondInterstitial = text(*s, "interstitial", where, problems);
        u.secondRewarded = text(*s, "rewarded", where, problems);
        u.secondOk = problems.size() == before;
    } else {
        problems.push_back(file + ": 'second' is missing");
    }
}

void readPublishers(const std::string& dir, AdSettings& s, std::vector<std::string>& problems) {
    const std::string file = "config/publishers.json";
    auto j = readObjectFile(dir, file, problems);
    if (!j) return;
    if (auto st = j->find("stores"); st != j->end() && st->is_object()) {
        s.googlePlayPrefix = text(*st, "googlePlay", file + ": stores", problems);
        s.appStorePrefix = text(*st, "appStore", file + ": stores", problems);
        for (std::string* p : {&s.googlePlayPrefix, &s.appStorePrefix}) {
            while (!p->empty() && p->back() == '/') p->pop_back();
            if (!p->empty() && !isHttpsAddress(*p)) {
                problems.push_back(fmt::format("{}: store prefix '{}' must be an https address", file, *p));
                p->clear();
            }
        }
    } else {
        problems.push_back(file + ": 'stores' is missing");
    }
    s.packageId = text(*j, "packageId", file, problems);
    if (!s.packageId.empty() && !isPackageId(s.packageId)) {
        problems.push_back(fmt::format("{}: 'packageId' '{}' is not a package id", file, s.packageId));
        s.packageId.clear();
    }
    auto accounts = j->find("accounts");
    // The store prefixes and package id read above are kept when the accounts are missing.
    if (accounts == j->end() || !accounts->is_object()) {
        problems.push_back(file + ": 'accounts' is missing");
        return;
    }
    for (auto& [name, a] : accounts->items()) {
        std::string where = file + ": account '" + name + "'";
        if (!a.is_object()) {
            problems.push_back(where + ": expected an object");
            continue;
        }
        PublisherAccount acc;
        // The account members are optional: an absent one stays empty without a problem, while one
        // of the wrong type is reported.
        acc.privacy = text(a, "privacy", where, problems, false);
        if (!acc.privacy.empty() && !isHttpsAddress(acc.privacy)) {
            problems.push_back(fmt::format("{}: 'privacy' must be an https address", where));
            acc.privacy.clear();
        }
        acc.googlePlayDeveloperId = text(a, "googlePlayDeveloperId", where, problems, false);
        if (!acc.googlePlayDeveloperId.empty() && !allDigits(acc.googlePlayDeveloperId)) {
            problems.push_back(where + ": 'googlePlayDeveloperId' must be digits");
            acc.googlePlayDeveloperId.clear();
        }
        // The name gets no form check, as any text is allowed here; googlePlayDeveloperByName()
        // escapes the name it is given.
        acc.googlePlayDeveloperName = text(a, "googlePlayDeveloperName", where, problems, false);
        acc.appStoreDeveloperSlug = text(a, "appStoreDeveloperSlug", where, problems, false);
        if (!acc.appStoreDeveloperSlug.empty() && !isSlug(acc.appStoreDeveloperSlug)) {
            problems.push_back(where + ": 'appStoreDeveloperSlug' must be lower-case letters, digits and '-'");
            acc.appStoreDeveloperSlug.clear();
        }
        acc.appStoreDeveloperId = text(a, "appStoreDeveloperId", where, problems, false);
        if (!acc.appStoreDeveloperId.empty() && !allDigits(acc.appStoreDeveloperId)) {
            problems.push_back(where + ": 'appStoreDeveloperId' must be digits");
            acc.appStoreDeveloperId.clear();
        }
        // The account is stored even if some members were blanked, so one bad value costs only
        // that member. An entry that is not an object is skipped altogether.
        s.accounts[name] = std::move(acc);
    }
}

// Guards both values below. It is not recursive, so a function holding it must not call another
// that locks it.
std::mutex g_mutex;
std::optional<AdSettings> g_settings;
std::optional<Platform> g_platform;

// Escapes text for a query string, byte by byte: a space becomes '+' and other reserved bytes
// become '%' and two hex digits, so "A&B Co" gives "A%26B+Co". A multi-byte UTF-8 character
// becomes several such groups.
std::string queryEncode(const std::string& v) {
    std::string out;
    for (unsigned char c : v) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else if (c == ' ') out += '+';
        else out += fmt::format("%{:02X}", c);
    }
    return out;
}

}  // namespace

// The two files are read independently, so a failure in the first still lets the second load.
// Whatever could not be read keeps its default.
AdSettings loadAdSettings(const std::string& dir, std::vector<std::string>& problems) {
    AdSettings s;
    readUnits(dir, s.units, problems);
    readPublishers(dir, s, problems);
    return s;
}

// The result refers to the cached object itself: a later setAdSettings() changes what it reads,
// and resetAdSettings() ends its life.
const AdSettings& adSettings() {
    std::lock_guard lock(g_mutex);
    if (!g_settings) {
        std::vector<std::string> problems;
        // The result is cached even when there were problems, so they are logged once per load,
        // not on every call.
        g_settings = loadAdSettings(assetsDir(), problems);
        for (const auto& p : problems) log::error("ad settings: " + p);
    }
    return *g_settings;
}

void setAdSettings(const AdSettings& s) {
    std::lock_guard lock(g_mutex);
    g_settings = s;
}

// The next adSettings() call reads the files again.
void resetAdSettings() {
    std::lock_guard lock(g_mutex);
    g_settings.reset();
}

// A blank or non-numeric id gives an empty string. With id "123" the prefix is followed by
// "/store/apps/dev?id=123".
std::string googlePlayDeveloperById(const std::string& prefix, const std::string& id) {
    if (prefix.empty() || !allDigits(id)) return {};
    return prefix + "/store/apps/dev?id=" + id;
}

std::string googlePlayDeveloperByName(const std::string& prefix, const std::string& name) {
    if (prefix.empty() || name.empty()) return {};
    return prefix + "/store/apps/developer?id=" + queryEncode(name);
}

// Slug and id are both required: "my-studio" and "42" give the prefix plus
// "/us/developer/my-studio/id42".
std::string appStoreDeveloper(const std::string& prefix, const std::string& slug, const std::string& id) {
    if (prefix.empty() || !isSlug(slug) || !allDigits(id)) return {};
    return prefix + "/us/developer/" + slug + "/id" + id;
}

std::string googlePlayDetails(const std::string& prefix, const std::string& packageId) {
    if (prefix.empty() || !isPackageId(packageId)) return {};
    return prefix + "/store/apps/details?id=" + packageId;
}

const char* toString(Platform p) {
    switch (p) {
        case Platform::Android: return "Android";
        case Platform::IOS: return "iOS";
        case Platform::Desktop: return "Desktop";
    }
    // Reached only by a value outside the enum, since the switch returns for each enumerator.
    return "Desktop";
}

Platform currentPlatform() {
    std::lock_guard lock(g_mutex);
    // An override wins over the platform chosen at compile time.
    if (g_platform) return *g_platform;
#if defined(__ANDROID__)
    return Platform::Android;
#elif defined(__APPLE__) && defined(SL_IOS)
    return Platform::IOS;
#else
    return Platform::Desktop;
#endif
}

// Passing nullopt removes the override, so the compiled platform applies again.
void overridePlatform(std::optional<Platform> p) {
    std::lock_guard lock(g_mutex);
    g_platform = p;
}

}  // namespace sl::ads
