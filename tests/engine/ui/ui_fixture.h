// A headless interface to test against: a null renderer of a chosen size, the input service
// with the game's bindings, the interface service, and a probe component that the controls
// write into and call.
#pragma once

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <string>

namespace sl::test {

// Stands in for the game's controller: axis fields and press/release/click operations.
class UiProbe : public Component {
    SL_COMPONENT(UiProbe)
public:
    float xValue = 0, yValue = 0, xLook = 0, yLook = 0;
    int count = 0;  // not a float: a joystick may not write into it
    int downs = 0, ups = 0, clicks = 0, lastLevel = 0, scrolls = 0;
    static void describe(Describe<UiProbe>& d) {
        d.SL_FIELD(xValue).SL_FIELD(yValue).SL_FIELD(xLook).SL_FIELD(yLook).SL_FIELD(count);
        d.op("Down", &UiProbe::Down).op("Up", &UiProbe::Up).op("Clicked", &UiProbe::Clicked);
        d.op("Level", &UiProbe::Level).op("Scrolled", &UiProbe::Scrolled);
    }
    void Down() { ++downs; }
    void Up() { ++ups; }
    void Clicked() { ++clicks; }
    void Level(int n) {
        ++clicks;
        lastLevel = n;
    }
    void Scrolled() { ++scrolls; }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        setAssetsDir(SL_ASSETS_DIR);
        registerUiComponents();
        ClassRegistry::get().add<UiProbe>();
        renderer = static_cast<NullRenderer*>(&installRenderer(engine, true, 1920, 1080));
        input = installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        ui = &installUi(engine);
    }
    void TearDown() override {
        uninstallUi(engine);
        uninstallRenderer(engine);
    }

    // Builds one object tree from JSON; fails the test on bad content.
    Object* build(const std::string& json) {
        std::string error;
        Object* o = buildFromText(engine, json, error);
        EXPECT_NE(o, nullptr) << error;
        return o;
    }
    void frame(int n = 1) { engine.runFrames(n, 1.0 / 60.0); }
    void touch(int id, TouchPhase phase, Vec2 p) { input->injectTouch(id, phase, p); }
    // A finger goes down at `from`, moves to `to` in `steps` frames and lifts there.
    void drag(int id, Vec2 from, Vec2 to, int steps) {
        touch(id, TouchPhase::Began, from);
        frame();
        for (int i = 1; i <= steps; ++i) {
            touch(id, TouchPhase::Moved, from + (to - from) * (float(i) / steps));
            frame();
        }
        touch(id, TouchPhase::Ended, to);
        frame();
    }
    void tap(Vec2 p, int id = 1) {
        touch(id, TouchPhase::Began, p);
        frame();
        touch(id, TouchPhase::Ended, p);
        frame();
    }
    UiProbe* probe(const std::string& path) {
        Object* o = engine.find(path);
        return o ? o->getComponent<UiProbe>() : nullptr;
    }

    Engine engine;
    NullRenderer* renderer = nullptr;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
};

}  // namespace sl::test
