// Sits on a mission's root under "Levels": when the mission controller switches the level on,
// it points the controller's time-limit key at this level's own ("Level" + N + "Time"), so
// the store's per-level limits (65 s for the first five, 70 s after) are the ones that count,
// and gives the briefing this mission's own objective texts.
#pragma once

#include "engine/core/component.h"

#include <string>
#include <vector>

namespace sl {

class LevelSetup final : public Component {
    SL_COMPONENT(LevelSetup)
public:
    int level = 0;                        // the mission's number; 0 leaves the controller's own value
    std::vector<std::string> objectives;  // one is shown at random; empty keeps the controller's

    static void describe(Describe<LevelSetup>& d);
    // Runs when the level is first switched on, which the controller does just before it reads
    // the time limit.
    void awake() override;
};

}  // namespace sl
