// The success screen: unlocks the next level as it opens, pops its stars and buttons in one
// after another, and offers Main Menu, Replay, Next Mission, More Apps and the video bonus that
// banks the mission's coins.
#pragma once

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

namespace sl {

class AdsInappManager;

class LevelCompleted final : public Component {
    SL_COMPONENT(LevelCompleted)
public:
    int levelCleared = 0;
    ObjectRef levelComplete;
    Ref<Text> CoinsIndicator;
    ObjectRef rewardBtn;
    std::vector<ObjectRef> PopUpStars;
    std::vector<ObjectRef> Buttons;

    static void describe(Describe<LevelCompleted>& d);
    void start() override;

    Routine PopBtns();
    Routine PopStarsFunction();
    void mainMenuClicked();
    void replayClicked();
    void moreAppsClicked();
    void nextMissionClicked();
    void RewardButtonClicked();
    void userCompletedChartboostVideo();
    void addToCoins(int va);
    // The bonus button: a rewarded video, then the grant.
    void bonusVideoClicked();

    // --- shared with the failure screen ---
    // Wait 0.5 s, then switch the objects on one every 0.3 s.
    static Routine popIn(Component& owner, std::vector<ObjectRef> objects);
    // The popup, the coins and the indicator of a granted bonus.
    static void grantBonus(Ref<Text>& indicator);
    static void addCoins(int va);
    // Plays the video if one is ready and grants the bonus on `screen` once the ad network
    // reports it watched to the end; explains in the popup when there is none.
    static void offerBonusVideo(Component& screen, void (*grant)(Component&));
    static AdsInappManager* adManager();
    static void clickSound();
    static void fadeTo(const std::string& scene);
    // The number of levels "MainGame" holds (the children of its "Levels"); 0 when unknown.
    // The test area sits among them for --level but is no mission: it is not counted.
    static int levelCount();
    static constexpr const char* kTestAreaTag = "TestArea";
};

}  // namespace sl
