// The mission's pause screen (Resume, Replay, Main Menu, the back key) and the holder of the HUD
// text widgets that the ammunition and health readouts write.
#pragma once

#include "engine/core/component.h"

namespace sl {

class Text;

class MainGameUIManager final : public Component {
    SL_COMPONENT(MainGameUIManager)
public:
    static Ref<MainGameUIManager> instance;

    ObjectRef pauseCanvas;
    Ref<Text> ammoText;
    Ref<Text> ammoText2;
    Ref<Text> healthText;
    int levelSelected = 0;

    static void describe(Describe<MainGameUIManager>& d);
    void awake() override;
    void start() override;
    void update() override;
    // Sent to the background (a call, the home button): the mission pauses, the music stops and
    // progress and settings go to disk, since the app may be killed there without a word.
    void onFocus(bool focused) override;

    void pauseClicked();
    void resumeClicked();
    void replayClicked();
    void mainMenuClicked();
};

}  // namespace sl
