// Per-build advertising and publisher settings read from assets/config/: the ad unit ids of both
// networks, the second network's key, each publisher account's privacy page and developer ids,
// the store address prefixes and the game's own package id. Nothing of this lives in code: a
// phone build swaps the files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sl::ads {

struct AdUnits {
    std::string banner, rewarded, appOpen;
    std::string interstitial[3];
    bool primaryOk = false;  // every primary unit present
    std::string sdkKey;      // the second network's key
    std::string secondInterstitial, secondRewarded;
    bool secondOk = false;  // a valid key and both units present
};

// A publisher account's link data; any part may be empty when the account has no such page.
struct PublisherAccount {
    std::string privacy;              // https address of the privacy page
    std::string googlePlayDeveloperId;  // numeric
    std::string googlePlayDeveloperName;
    std::string appStoreDeveloperSlug;
    std::string appStoreDeveloperId;  // numeric
};

struct AdSettings {
    AdUnits units;
    std::map<std::string, PublisherAccount, std::less<>> accounts;  // by account name
    std::string googlePlayPrefix;  // "https://play.google.com"
    std::string appStorePrefix;    // "https://apps.apple.com"
    std::string packageId;         // the game's own application id
};

// Reads config/ad_units.json and config/publishers.json under `assetsDir`. Every problem (a file
// missing or unreadable, a unit absent, a malformed key or id) is one line in `problems` and
// leaves that part empty; what is sound is still returned.
AdSettings loadAdSettings(const std::string& assetsDir, std::vector<std::string>& problems);

// The settings of the run: loaded from the assets folder on first use (problems logged once).
const AdSettings& adSettings();
void setAdSettings(const AdSettings& s);  // tests and tools
void resetAdSettings();                   // the next adSettings() reads the files again

// Store page addresses, from a prefix and the ids above; empty when a part is missing.
std::string googlePlayDeveloperById(const std::string& prefix, const std::string& id);
std::string googlePlayDeveloperByName(const std::string& prefix, const std::string& name);
std::string appStoreDeveloper(const std::string& prefix, const std::string& slug, const std::string& id);
std::string googlePlayDetails(const std::string& prefix, const std::string& packageId);

enum class Platform { Android, IOS, Desktop };
const char* toString(Platform p);
// The platform the game runs on; tests may pretend to be a phone.
Platform currentPlatform();
void overridePlatform(std::optional<Platform> p);

}  // namespace sl::ads
