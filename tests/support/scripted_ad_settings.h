// Ad settings for the scripted networks: every unit set, both networks on.
#pragma once

#include "engine/ads/ad_settings.h"

#include <string>

namespace sl::test {

inline ads::AdSettings scriptedAdSettings() {
    ads::AdSettings s;
    s.units.banner = "ban";
    s.units.rewarded = "rew";
    s.units.appOpen = "open";
    s.units.interstitial[0] = "int1";
    s.units.interstitial[1] = "int2";
    s.units.interstitial[2] = "int3";
    s.units.primaryOk = true;
    s.units.sdkKey = std::string(86, 'k');
    s.units.secondInterstitial = "maxint";
    s.units.secondRewarded = "maxrew";
    s.units.secondOk = true;
    return s;
}

}  // namespace sl::test
