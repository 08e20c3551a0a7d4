// The settings screen, opened from the main menu and from the pause screen: look and aiming
// sensitivity, invert Y, field of view, music and sound volume, picture quality, frame-rate
// cap, left-handed layout and "Reset to defaults". Every change is saved and applied at once.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <vector>

namespace sl {

struct GameSettings;

class SettingsScreen final : public Component {
    SL_COMPONENT(SettingsScreen)
public:
    ObjectRef panel;     // the screen itself, shown while open
    ObjectRef returnTo;  // the menu or pause panel it covers, hidden while open
    Ref<Slider> look, aim, fov, music, sound;
    Ref<Toggle> invertY, leftHanded;
    Ref<Text> lookValue, aimValue, fovValue, musicValue, soundValue, qualityText, frameCapText;
    std::vector<ObjectRef> qualityMarks;   // one per level, shown on the chosen one
    std::vector<ObjectRef> frameCapMarks;  // 30, 60, 120
    ObjectRef editControls;                // offered where there is a mission HUD to arrange
    ObjectRef editHint;                    // shown instead in the menus

    static void describe(Describe<SettingsScreen>& d);
    void start() override;
    void update() override;

    void OpenPressed();
    void ClosePressed();
    void Changed();  // a slider or toggle moved
    void InvertYToggled() { Changed(); }
    void LeftHandedToggled() { Changed(); }
    void QualityPressed(int level);
    void FrameCapPressed(int fps);
    void ResetPressed();

    bool isOpen() const;

private:
    void show(const GameSettings& g);
    void commit(const GameSettings& g);
    bool showing_ = false;  // writing the widgets: their reports are not changes
};

}  // namespace sl
