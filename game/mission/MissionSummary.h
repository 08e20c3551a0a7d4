// What a player earned, on the screens around a mission: the last mission's kills and coins on
// the result screens, and the coin balance there and in the menus. Each readout is optional; a
// text is rewritten only when its figure changes (a granted bonus moves the balance at once).
#pragma once

#include "engine/core/component.h"
#include "engine/ui/text.h"

#include <string>

namespace sl {

class MissionSummary final : public Component {
    SL_COMPONENT(MissionSummary)
public:
    Ref<Text> killsText;    // "KILLS 3/5"
    Ref<Text> coinsText;    // "COINS THIS MISSION 9" ("RewardForThisLevel")
    Ref<Text> balanceText;  // "COINS 120" ("coins")

    static void describe(Describe<MissionSummary>& d);
    void start() override;
    void update() override;

    static std::string killsLine(int kills, int enemies);
    static std::string coinsLine(int coins);
    static std::string balanceLine(int balance);

private:
    void refresh(bool force);
    int kills_ = -1, enemies_ = -1, coins_ = -1, balance_ = -1;
};

}  // namespace sl
