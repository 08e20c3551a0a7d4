// The loading screen between the level selection and the mission: shows its panel, asks for an
// interstitial after 1 s and starts loading the mission scene in the background 1 s later.
#pragma once

#include "engine/core/component.h"
#include "engine/routine/routine.h"

#include <memory>

namespace sl {

class SceneLoad;
class Text;

class Loading final : public Component {
    SL_COMPONENT(Loading)
public:
    static constexpr int kMissionBuildIndex = 4;

    ObjectRef LoadingSlider;  // not read by any operation
    float loadval = 0;        // not read by any operation
    Ref<Text> LoadingText;    // not read by any operation
    bool loadcomplete = false;
    bool sceneloaded = false;
    ObjectRef LOading;  // the loading panel

    static void describe(Describe<Loading>& d);
    void start() override;
    Routine LOadFill();
    void LoadLevel();

    // The mission load started by this screen, if any (for the progress bar and tests).
    const std::shared_ptr<SceneLoad>& missionLoad() const { return load_; }

private:
    void startMissionLoad();
    std::shared_ptr<SceneLoad> load_;
};

}  // namespace sl
