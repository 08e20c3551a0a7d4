// The failure screen: pops its buttons in, offers Main Menu, Replay (straight back into the
// mission), More Apps and the video bonus that banks the mission's coins.
#pragma once

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/ui/text.h"

#include <vector>

namespace sl {

class LevelFailed final : public Component {
    SL_COMPONENT(LevelFailed)
public:
    ObjectRef levelFail;
    Ref<Text> CoinsIndicator;
    ObjectRef rewardBtn;
    std::vector<ObjectRef> Buttons;

    static void describe(Describe<LevelFailed>& d);
    void start() override;

    Routine PopBtns();
    void mainMenuClicked();
    void moreAppsClicked();
    void replayClicked();
    void userCompletedChartboostVideo();
    void addToCoins(int va);
    // The bonus button: a rewarded video, then the grant.
    void bonusVideoClicked();
    void RewardButtonClicked();
};

}  // namespace sl
