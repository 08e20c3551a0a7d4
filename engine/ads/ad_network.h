// The two advertising networks the game talks to, as interfaces: a primary network whose ads are
// objects the caller creates, owns and destroys (interstitials, banner, rewarded, app-open), and a
// second network whose ads are addressed by unit id (interstitial and rewarded). Desktop play binds
// them to a simulated network, tests to scripted fakes, a phone build to the vendors' SDKs.
//
// Every event is delivered on the main thread between frames, never from inside the call that
// caused it, so a handler may freely destroy the ad that raised it or start a new request.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sl::ads {

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
const char* toString(BannerPosition p);
const char* toString(ScreenOrientation o);
// The orientation of a screen of this size (landscape when wider than tall).
ScreenOrientation orientationFor(float width, float height);

struct BannerSize {
    int width = 320, height = 50;  // density-independent pixels
    bool adaptive = false;
    bool operator==(const BannerSize&) const = default;
};
BannerSize standardBannerSize();
// The anchored adaptive size: the full screen width, a height that suits the orientation.
BannerSize adaptiveBannerSize(ScreenOrientation o, int screenWidth);

// One mediation adapter as reported when the primary network has initialised.
struct AdapterStatus {
    std::string name;
    bool ready = false;
    std::string description;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// Events of one ad object. Unset handlers are ignored.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failedToLoad;
    std::function<void()> opened;  // on screen
    std::function<void()> closed;
    std::function<void(const std::string& error)> failedToShow;
    std::function<void(const Reward&)> earnedReward;
    std::function<void()> paid;
};

// A full-screen ad of the primary network (interstitial, rewarded or app-open). Destroying it
// drops every event still on its way.
class Ad {
public:
    virtual ~Ad() = default;
    AdEvents events;  // subscribe before load() / show()
    virtual const std::string& unitId() const = 0;
    virtual void load() = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

// The primary network's banner: loads, then stays on screen unless hidden.
class Banner {
public:
    virtual ~Banner() = default;
    AdEvents events;  // loaded, failedToLoad
    virtual const std::string& unitId() const = 0;
    virtual void load() = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() const = 0;
    virtual BannerSize size() const = 0;
    virtual BannerPosition position() const = 0;
};

using InitDone = std::function<void(const std::vector<AdapterStatus>& adapters)>;
// The app-open load's completion: the ad, or null and a reason.
using AppOpenDone = std::function<void(std::unique_ptr<Ad> ad, const std::string& error)>;

// The primary network: ads are objects.
class ObjectAdNetwork {
public:
    virtual ~ObjectAdNetwork() = default;
    virtual void initialize(InitDone done) = 0;
    virtual std::unique_ptr<Ad> createInterstitial(const std::string& unitId) = 0;
    virtual std::unique_ptr<Ad> createRewarded(const std::string& unitId) = 0;
    virtual std::unique_ptr<Banner> createBanner(const std::string& unitId, BannerSize size,
                                                 BannerPosition position) = 0;
    // Loads an app-open ad; `done` gets the loaded ad (now owned by the caller) or an error.
    virtual void loadAppOpen(const std::string& unitId, ScreenOrientation orientation, AppOpenDone done) = 0;
};

// Events of the second network, per format; each names the unit it concerns.
struct UnitEvents {
    std::function<void(const std::string& unit)> loaded;
    std::function<void(const std::string& unit, const std::string& error)> loadFailed;
    std::function<void(const std::string& unit)> displayed;
    std::function<void(const std::string& unit, const std::string& error)> displayFailed;
    std::function<void(const std::string& unit)> hidden;
    std::function<void(const std::string& unit)> clicked;
    std::function<void(const std::string& unit, const Reward&)> receivedReward;  // rewarded only
    std::function<void(const std::string& unit)> revenuePaid;                    // rewarded only
};

// The second network: ads by unit id, one ad per unit at a time. It needs its key before it
// initialises; a network given no valid key never reports itself initialised.
class UnitAdNetwork {
public:
    virtual ~UnitAdNetwork() = default;
    virtual void onInitialized(std::function<void()> handler) = 0;
    virtual void setSdkKey(const std::string& key) = 0;
    virtual void initialize() = 0;
    virtual void setInterstitialEvents(UnitEvents events) = 0;
    virtual void setRewardedEvents(UnitEvents events) = 0;
    virtual void loadInterstitial(const std::string& unit) = 0;
    virtual bool isInterstitialReady(const std::string& unit) const = 0;
    virtual void showInterstitial(const std::string& unit) = 0;
    virtual void loadRewarded(const std::string& unit) = 0;
    virtual bool isRewardedReady(const std::string& unit) const = 0;
    virtual void showRewarded(const std::string& unit) = 0;
};

// The second network's key: 86 characters, letters, digits, '-' and '_'.
bool isValidSdkKey(const std::string& key);

}  // namespace sl::ads
