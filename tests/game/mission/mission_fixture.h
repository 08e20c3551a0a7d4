// Shared pieces of the mission tests: an engine with an in-memory store and a build list of
// empty scenes (so fades really switch scenes), and a mission scene built in code with N levels.
#pragma once

#include "engine/ads/ad_settings.h"
#include "engine/ads/scripted_network.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/frontend/Fader.h"
#include "game/mission/GameLogic.h"
#include "game/monetization/AdsInappManager.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/InputControl.h"
#include "tests/support/scripted_ad_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace sl {
void registerMissionComponents();
}

namespace sl::mission_test {

// The game's build list; every scene builds empty, so a switch is visible by name only.
class EmptyScenes final : public SceneSource {
public:
    std::vector<std::string> names{"Splash", "MainMenu", "SelectLevel", "Loading", "MainGame",
                                   "LevelCompleted", "LevelFailed"};
    int indexOf(const std::string& n) const override {
        auto it = std::find(names.begin(), names.end(), n);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    std::string nameOf(int i) const override {
        return i >= 0 && i < sceneCount() ? names[static_cast<size_t>(i)] : std::string();
    }
    int sceneCount() const override { return static_cast<int>(names.size()); }
    bool build(Engine&, const std::string&, Scene&, std::string&) override { return true; }
    void prepare(const std::string&) override {}
    float prepareProgress(const std::string&) const override { return 1.0f; }
};


class MissionTest : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    void SetUp() override {
        registerMissionComponents();
        setStore(&store_);
        ads::setAdSettings(test::scriptedAdSettings());
        fake = ads::installScripted(engine);
        fake->fillByDefault = false;  // no video unless a test asks for one
        engine.setSceneSource(std::make_unique<EmptyScenes>());
        engine.switchSceneNow("MainGame");
    }
    void TearDown() override {
        ads::resetAdSettings();
        setStore(nullptr);
    }

    Object* obj(const std::string& name, Object* parent = nullptr) {
        Object* o = engine.createObject(name);
        if (parent) o->setParent(parent, false);
        return o;
    }
    Text* text(const std::string& name, Object* parent) { return obj(name, parent)->addComponent<Text>(); }

    // The scene contract: "Levels" with one root per entry of `enemies` (SpawnPoint, intro rig
    // with its camera, Enemies with that many children), "MainGameUI" with the named panels, the
    // ad manager, and GameLogic on "GameManager". Nothing has run yet: call run() to start it.
    GameLogic* buildMission(const std::vector<int>& enemies, int levelField = 1) {
        ads = obj("AdsInAppManager")->addComponent<AdsInappManager>();
        playerObj = obj("Player");
        playerObj->setPosition({0, 1, 0});
        input = playerObj->addComponent<InputControl>();
        levelsRoot = obj("Levels");
        ui = obj("MainGameUI");
        for (const char* n : {"TyperWriterPanel", "PauseContainer", "Slider", "Objective", "VideoPopUp", "SniperScope",
                              "Controls", "Counters"})
            obj(n, ui);
        popup = obj("Popup", ui->findChild("TyperWriterPanel"));
        extra = ui->findChild("VideoPopUp");
        killText = text("KillCounter", ui->findChild("Counters"));
        timerText = text("Timer", ui->findChild("Counters"));
        heading = text("Heading", ui->findChild("TyperWriterPanel"));
        body = text("Body", ui->findChild("TyperWriterPanel"));

        Object* gm = engine.createObject("GameManager");
        // Disabled until the scene is complete, as a loaded scene wakes only when whole.
        gm->setActive(false);
        logic = gm->addComponent<GameLogic>();
        controller = gm->addComponent<FPSPlayerController>();
        controller->player = playerObj;
        logic->player = playerObj;
        logic->level = levelField;
        logic->MainGameUI = ui;
        logic->Popup = popup;
        logic->ExtrapopUp = extra;
        logic->killCounter_txt = killText;
        logic->timeerText = timerText;
        logic->AutoTypeText1 = heading;
        logic->AutoTypeText2 = body;
        logic->Objectives = {"Clear the outpost", "Leave no one standing"};
        for (size_t i = 0; i < enemies.size(); ++i) {
            Object* root = obj("Level" + std::to_string(i + 1), levelsRoot);
            root->setActive(false);
            Object* spawn = obj("SpawnPoint", root);
            spawn->setLocalPosition({10.0f * static_cast<float>(i + 1), 2, 5});
            Object* rig = obj("IntroRig", root);
            obj("IntroCamera", rig);
            Object* list = obj("Enemies", root);
            for (int k = 0; k < enemies[i]; ++k) obj("Enemy" + std::to_string(k), list);
            logic->levels.push_back(root);
        }
        gm->setActive(true);
        return logic;
    }

    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.frame(kDt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kDt);
    }
    // The fade in progress towards `scene`, if any.
    Fader* fadeTo(const std::string& scene) {
        for (Fader* f : engine.findAllOfType<Fader>(true))
            if (f->fadeScene == scene) return f;
        return nullptr;
    }
    std::string sceneName() { return engine.activeScene().name(); }

    Store store_;
    Engine engine;
    ads::ScriptedAds* fake = nullptr;
    AdsInappManager* ads = nullptr;
    Object* playerObj = nullptr;
    InputControl* input = nullptr;
    Object* levelsRoot = nullptr;
    Object* ui = nullptr;
    Object* popup = nullptr;
    Object* extra = nullptr;
    Text *killText = nullptr, *timerText = nullptr, *heading = nullptr, *body = nullptr;
    GameLogic* logic = nullptr;
    FPSPlayerController* controller = nullptr;
};

}  // namespace sl::mission_test
