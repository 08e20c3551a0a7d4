// Shared pieces of the start-up tests: ad settings for the scripted networks and a scene list
// whose scenes are empty and load in the background at once.
#pragma once

#include "engine/ads/ad_settings.h"
#include "engine/core/engine.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sl::startup_test {

inline ads::AdSettings testAdSettings() {
    ads::AdSettings s;
    ads::AdUnits& u = s.units;
    u.banner = "ban";
    u.rewarded = "rew";
    u.appOpen = "open";
    u.interstitial[0] = "int1";
    u.interstitial[1] = "int2";
    u.interstitial[2] = "int3";
    u.primaryOk = true;
    u.sdkKey = std::string(86, 'k');
    u.secondInterstitial = "maxint";
    u.secondRewarded = "maxrew";
    u.secondOk = true;
    s.googlePlayPrefix = "https://play.google.com";
    s.appStorePrefix = "https://apps.apple.com";
    s.packageId = "com.strikeline.game";
    s.accounts["Ravelkin"] = {"https://ravelkin.example.com/privacy", "111", "", "", ""};
    s.accounts["Tormaline"] = {"https://tormaline.example.com/privacy", "222", "", "", ""};
    s.accounts["Quensho"] = {"https://quensho.example.com/privacy", "", "Quensho Games", "", ""};
    s.accounts["Pestrago"] = {"", "", "", "pestrago-ltd", "777"};
    s.accounts["Selvaran"] = {"https://selvaran.example.com/privacy", "", "", "selvaran-games", "888"};
    return s;
}

// The game's build list with empty scenes; background loads are ready at once.
class EmptyScenes final : public SceneSource {
public:
    std::vector<std::string> names{"Splash", "MainMenu", "SelectLevel", "Loading", "MainGame",
                                   "LevelCompleted", "LevelFailed"};
    std::vector<std::string> prepared;  // every background preparation asked for

    int indexOf(const std::string& name) const override {
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    std::string nameOf(int index) const override {
        return index >= 0 && index < sceneCount() ? names[static_cast<size_t>(index)] : std::string();
    }
    int sceneCount() const override { return static_cast<int>(names.size()); }
    bool build(Engine&, const std::string&, Scene&, std::string&) override { return true; }
    void prepare(const std::string& name) override { prepared.push_back(name); }
    float prepareProgress(const std::string&) const override { return 1.0f; }
};

// Installs EmptyScenes on `engine`, starts in `first`, and returns the source.
inline EmptyScenes* useEmptyScenes(Engine& engine, const std::string& first = "Splash") {
    auto src = std::make_unique<EmptyScenes>();
    EmptyScenes* raw = src.get();
    engine.setSceneSource(std::move(src));
    engine.switchSceneNow(first);
    return raw;
}

}  // namespace sl::startup_test
