// Where the publisher's promotion servers are and how much we accept from them, read from
// assets/config/promo.json. The addresses are per-build settings: a build for another publisher
// swaps the file, not the code.
#pragma once

#include <string>
#include <vector>

namespace sl {

struct PromoSettings {
    // The rotation feed: a period text, a game list and a folder of pictures named after lines.
    std::string feedHost = "https://promo.strikeline.example";
    std::string settingPath = "/cross_promo/setting.txt";
    std::string listPath = "/cross_promo/games.txt";
    std::string picturesFolder = "/games/";
    // The older one-game promotion (its file paths are fixed) and its online check.
    std::string legacyHost = "https://promo.strikeline.example";
    std::string reachHost = "connectivitycheck.gstatic.com";
    int reachPort = 443;
    double reachTimeout = 10.0;
    // Limits on what the servers may send.
    double timeout = 10.0;
    size_t maxTextBytes = 64 * 1024;
    size_t maxPictureBytes = 1024 * 1024;
    int maxPictureSide = 1024;
    int maxGames = 50;
    // Used when the server's period is missing, not a number, or not positive.
    int defaultRepeatRate = 30;

    std::string settingUrl() const { return feedHost + settingPath; }
    std::string listUrl() const { return feedHost + listPath; }
    std::string picturesUrl() const { return feedHost + picturesFolder; }
};

// Reads the file; every problem (missing file, bad JSON, a value of the wrong type, an address
// that is not http(s)) is one line in `problems` and leaves that value at its default.
PromoSettings loadPromoSettings(const std::string& path, std::vector<std::string>& problems);
PromoSettings parsePromoSettings(const std::string& jsonText, const std::string& shownName,
                                 std::vector<std::string>& problems);

// The settings of the run, loaded from `<assetsDir>/config/promo.json` on first use (problems
// are logged once). Tests install their own.
const PromoSettings& promoSettings(const std::string& assetsDir);
void setPromoSettings(const PromoSettings& s);
void resetPromoSettings();

}  // namespace sl
