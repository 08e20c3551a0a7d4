/*
 * Builds promotion settings by starting from the defaults and overwriting one field at a time,
 * when the JSON holds a value that passes its check. Problems are gathered as text for the caller,
 * and an absent section or key is not a problem. promoSettings keeps one copy for the whole
 * process, filled by its first call and replaced or dropped by the set and reset functions. That
 * copy has no lock, so callers must keep these calls from overlapping across threads.
 */
#include "engine/net/promo_settings.h"

#include "engine/core/log.h"
#include "engine/net/url.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <sstream>

namespace sl {

namespace {

using Json = nlohmann::json;

// Holds references only, so it must not outlive the parse call that makes it.
struct Reader {
    const Json& root;
    const std::string& file;
    std::vector<std::string>& problems;

    // Null means leave the default. A section of the wrong type is reported once for each key
    // asked of it, so "feed": 3 gives four problem lines. The contains checks must come first,
    // because operator[] on a const Json does not allow a missing key.
    const Json* at(const char* section, const char* key) {
        if (!root.contains(section)) return nullptr;
        const Json& s = root[section];
        if (!s.is_object()) {
            problems.push_back(file + ": \"" + section + "\" must be an object");
            return nullptr;
        }
        return s.contains(key) ? &s[key] : nullptr;
    }
    void bad(const char* section, const char* key, const char* what) {
        problems.push_back(file + ": \"" + section + "." + key + "\" must be " + what + "; default kept");
    }
    void text(const char* section, const char* key, std::string& out, bool isAddress) {
        const Json* j = at(section, key);
        if (!j) return;
        if (!j->is_string()) return bad(section, key, "text");
        std::string v = j->get<std::string>();
        if (isAddress && !isHttpUrl(v)) return bad(section, key, "an http or https address without credentials");
        // Paths are appended directly to a host address, where '?' or '#' would start a query or
        // fragment.
        if (!isAddress && (v.empty() || v.find_first_of(" \t\r\n?#") != std::string::npos))
            return bad(section, key, "a path without spaces, '?' or '#'");
        out = std::move(v);
    }
    void host(const char* section, const char* key, std::string& out) {
        const Json* j = at(section, key);
        if (!j) return;
        if (!j->is_string() || !isValidHostName(j->get<std::string>())) return bad(section, key, "a host name");
        out = j->get<std::string>();
    }
    // Both bounds are inclusive and are tested as double before the cast, so the value fits the
    // field. An int field drops the fraction: 30.7 becomes 30.
    template <class T>
    void number(const char* section, const char* key, T& out, double lo, double hi) {
        const Json* j = at(section, key);
        if (!j) return;
        if (!j->is_number()) return bad(section, key, "a number");
        const double v = j->get<double>();
        if (v < lo || v > hi) return bad(section, key, "in range");
        out = static_cast<T>(v);
    }
};

std::unique_ptr<PromoSettings> g_settings;

}  // namespace

PromoSettings parsePromoSettings(const std::string& jsonText, const std::string& shownName,
                                 std::vector<std::string>& problems) {
    PromoSettings s;
    // The false turns exceptions off; a syntax error then yields a discarded value, caught on the
    // next line.
    Json root = Json::parse(jsonText, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        problems.push_back(shownName + ": not a JSON object; default promotion settings used");
        return s;
    }
    Reader r{root, shownName, problems};
    r.text("feed", "host", s.feedHost, true);
    r.text("feed", "settingPath", s.settingPath, false);
    r.text("feed", "listPath", s.listPath, false);
    r.text("feed", "picturesFolder", s.picturesFolder, false);
    r.text("legacy", "host", s.legacyHost, true);
    r.host("legacy", "reachHost", s.reachHost);
    r.number("legacy", "reachPort", s.reachPort, 1, 65535);
    r.number("legacy", "reachTimeout", s.reachTimeout, 0.1, 60);
    r.number("limits", "timeout", s.timeout, 0.1, 120);
    r.number("limits", "maxTextBytes", s.maxTextBytes, 16, 16 * 1024 * 1024);
    r.number("limits", "maxPictureBytes", s.maxPictureBytes, 64, 64 * 1024 * 1024);
    r.number("limits", "maxPictureSide", s.maxPictureSide, 1, 8192);
    r.number("limits", "maxGames", s.maxGames, 1, 1000);
    r.number("limits", "defaultRepeatRate", s.defaultRepeatRate, 1, 86400);
    return s;
}

PromoSettings loadPromoSettings(const std::string& path, std::vector<std::string>& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(path + ": cannot be read; default promotion settings used");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parsePromoSettings(text.str(), path, problems);
}

// `assetsDir` counts only on the call that loads. A failed load is stored as defaults too, so the
// file is not tried again until a reset. The returned reference dies with the next
// setPromoSettings or resetPromoSettings.
const PromoSettings& promoSettings(const std::string& assetsDir) {
    if (!g_settings) {
        std::vector<std::string> problems;
        g_settings = std::make_unique<PromoSettings>(loadPromoSettings(assetsDir + "/config/promo.json", problems));
        for (const auto& p : problems) log::warn(p);
    }
    return *g_settings;
}

// The new copy is made before the old one is freed, so passing in the current settings works.
void setPromoSettings(const PromoSettings& s) { g_settings = std::make_unique<PromoSettings>(s); }
void resetPromoSettings() { g_settings.reset(); }

}  // namespace sl
