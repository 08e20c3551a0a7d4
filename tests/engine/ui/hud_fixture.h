// A mission-style HUD on a 1920x1080 screen: a joystick bottom left, a look pad over the right
// half, a fire hold-button bottom right (above the pad), a pause button top centre, a hidden
// full-screen popup panel, and the probe "Scene/GameManager" they all talk to.
#pragma once

#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/touch_pad.h"
#include "ui_fixture.h"

namespace sl::test {

// Tests touch the screen at the points below, run frames and read the result from gm: the stick
// writes xValue and yValue, the pad xLook and yLook, the fire button calls Down and Up, the pause
// button Clicked. SetUp runs the first frame, so the controls have their rects before a test sends
// its first touch.
class HudTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The order of the children matters: Fire and Pause come after Look, which they overlap,
        // and Popup comes last so that it covers them all once shown. The thumb is no raycast
        // target, so a finger on the stick's centre is left to the Stick under it.
        root = build(R"({"name": "Scene", "children": [
          {"name": "GameManager", "components": [{"type": "UiProbe"}]},
          {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
            {"name": "Stick", "components": [
               {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                "size": [400, 400], "offset": [60, -60]},
               {"type": "Image", "color": [1, 1, 1, 0.3]},
               {"type": "Joystick", "radius": 110, "thumb": {"ref": "Scene/HUD/Stick/Thumb"},
                "xAxis": {"ref": "Scene/GameManager", "field": "UiProbe.xValue"},
                "yAxis": {"ref": "Scene/GameManager", "field": "UiProbe.yValue"}}],
             "children": [{"name": "Thumb", "components": [{"type": "UiRect", "size": [150, 150]},
                                                           {"type": "Image", "raycastTarget": false}]}]},
            {"name": "Look", "components": [
               {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "size": [0, 0]},
               {"type": "Image", "color": [0, 0, 0, 0]},
               {"type": "TouchPad",
                "xAxis": {"ref": "Scene/GameManager", "field": "UiProbe.xLook"},
                "yAxis": {"ref": "Scene/GameManager", "field": "UiProbe.yLook"}}]},
            {"name": "Fire", "components": [
               {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                "size": [200, 200], "offset": [-80, -80]},
               {"type": "Image"},
               {"type": "HoldButton",
                "onPointerDown": [{"target": "Scene/GameManager", "call": "UiProbe.Down"}],
                "onPointerUp": [{"target": "Scene/GameManager", "call": "UiProbe.Up"}]}]},
            {"name": "Pause", "components": [
               {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                "size": [120, 120], "offset": [0, 20]},
               {"type": "Image"},
               {"type": "Button", "keys": ["Pause Menu"],
                "onClick": [{"target": "Scene/GameManager", "call": "UiProbe.Clicked"}]}],
             "children": [{"name": "Label", "components": [{"type": "Text", "text": "II"}]}]},
            {"name": "Popup", "active": false, "components": [
               {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
               {"type": "Image", "color": [0, 0, 0, 0.6]}]}]}]})");
        gm = probe("Scene/GameManager");
        // A fatal failure here also keeps the test body from running, so tests use gm without a
        // null check.
        ASSERT_NE(gm, nullptr);
        frame();  // starts everything and lays the HUD out
    }
    // Paths start below HUD: "Pause/Label" means Scene/HUD/Pause/Label. comp() uses the result at
    // once, so its path must exist.
    Object* obj(const char* path) { return root->findChild(std::string("HUD/") + path); }
    template <class T>
    T* comp(const char* path) {
        return obj(path)->getComponent<T>();
    }

    // Centres of the controls on the 1920x1080 screen.
    const Vec2 stickCentre{260, 820};
    // The button spans x 1640 to 1840 and y 800 to 1000, 80 short of both edges. The point lies
    // inside the look pad's rect as well.
    const Vec2 fireCentre{1740, 900};
    // The button is 120 high and starts 20 below the top, so y runs from 20 to 140.
    const Vec2 pauseCentre{960, 80};
    // On the pad, which starts at x 960, but clear of the fire and pause buttons.
    const Vec2 lookSpot{1400, 300};

    Object* root = nullptr;
    UiProbe* gm = nullptr;
};

}  // namespace sl::test
