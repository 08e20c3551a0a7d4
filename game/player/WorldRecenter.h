// Keeps the player near the world origin: past `threshold` units on the ground plane it moves
// every top-level object (except layer 14) back by the player's horizontal offset, and records
// when, so smoothing and volume checks can ignore the jump.
#pragma once

#include "engine/core/component.h"

#include <vector>

namespace sl {

class WorldRecenter final : public Component {
    SL_COMPONENT(WorldRecenter)
public:
    static constexpr int kFixedLayer = 14;

    std::vector<ObjectRef> objects;  // scratch: the top-level objects of the last re-centring
    float threshold = 700.0f;
    bool refreshTerrain = true;
    float worldRecenterTime = 0;
    bool removePrefabRoot = true;

    static void describe(Describe<WorldRecenter>& d);
    void start() override;
    void lateUpdate() override;

    int recentreCount() const { return recentres_; }

private:
    int recentres_ = 0;
};

}  // namespace sl
