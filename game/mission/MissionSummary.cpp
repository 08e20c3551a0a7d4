/*
 * Keeps up to three text widgets in step with the mission's tally and two store values. start()
 * writes each widget that is set; update() then reads the same sources again and rewrites only
 * those whose figures moved.
 */
#include "game/mission/MissionSummary.h"

#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "game/mission/GameLogic.h"

namespace sl {

void MissionSummary::describe(Describe<MissionSummary>& d) {
    d.SL_FIELD(killsText).SL_FIELD(coinsText).SL_FIELD(balanceText);
}

std::string MissionSummary::killsLine(int kills, int enemies) {
    return "KILLS " + std::to_string(kills) + "/" + std::to_string(enemies);
}
std::string MissionSummary::coinsLine(int coins) { return "COINS THIS MISSION " + std::to_string(coins); }
std::string MissionSummary::balanceLine(int balance) { return "COINS " + std::to_string(balance); }

// The forced pass matters because the remembered figures begin at -1: a stored value of -1 would
// otherwise count as already shown.
void MissionSummary::start() { refresh(true); }
void MissionSummary::update() { refresh(false); }

void MissionSummary::refresh(bool force) {
    // The mission scene is gone by now; its controller left its tally behind.
    const GameLogic::Tally& t = GameLogic::lastTally;
    // Kills and enemies share one line, so a change in either rewrites it: 3/5 to 3/6 counts too.
    if (killsText && (force || t.kills != kills_ || t.enemies != enemies_)) {
        kills_ = t.kills;
        enemies_ = t.enemies;
        killsText->setText(killsLine(kills_, enemies_));
    }
    const int coins = store().getInt("RewardForThisLevel");
    if (coinsText && (force || coins != coins_)) {
        coins_ = coins;
        coinsText->setText(coinsLine(coins_));
    }
    const int balance = store().getInt("coins");
    if (balanceText && (force || balance != balance_)) {
        balance_ = balance;
        balanceText->setText(balanceLine(balance_));
    }
}

}  // namespace sl
