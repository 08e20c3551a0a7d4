// [startup][names] every class, operation, message and field name the game's code (and its
// scripts) reaches by string names something the real registry has: a rename in C++ that
// leaves one of these behind would otherwise do nothing, silently.
#include "engine/app/services.h"
#include "engine/content/content.h"
#include "engine/content/template_ref.h"
#include "engine/core/binding.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/register_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sl {
namespace {

class StringNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineComponents();
        registerGameComponents();
    }
    static bool anyClassHandles(const std::string& message) {
        for (const std::string& n : ClassRegistry::get().names())
            if (ClassRegistry::get().find(n)->op(message)) return true;
        return false;
    }
};

// "Class.operation" strings built in code (promotion buttons) and pressed by the scripted
// sessions the tests and demos run.
TEST_F(StringNamesTest, BoundOperationsExistWithTheirArguments) {
    const char* calls[] = {"CrossPromotion.buttonClicked",
                           "CrossPromotion.hideCPInterstitial",
                           "GameLogic.AcceptBtn",
                           "LevelCompleted.nextMissionClicked",
                           "MainGameUIManager.pauseClicked",
                           "MainGameUIManager.resumeClicked",
                           "MainMenuUIManager.PlayPressed",
                           "PopUpManager.OKPressed"};
    for (const char* call : calls) {
        Binding b;
        b.call = call;
        std::string err;
        EXPECT_TRUE(resolveBinding(b, err)) << call << ": " << err;
    }
}

// Messages sent by name (send, sendUpwards): somebody must answer each one.
TEST_F(StringNamesTest, MessagesSentByNameHaveAReceiver) {
    for (const char* m : {"Die", "playSound"}) EXPECT_TRUE(anyClassHandles(m)) << "nobody handles '" << m << "'";
}

// Fields the player rig still reads by class and field name (rig::field). A class not in this
// build is skipped by the rig on purpose; one that is here must have the field, with that type.
TEST_F(StringNamesTest, RigFieldsReadByNameExistWithTheirTypes) {
    struct Read {
        const char* cls;
        const char* field;
        const FieldCodec* codec;
    };
    const Read reads[] = {
        {"Ironsights", "sprintStrafeRoll", &CodecFor<float>::get()},
        {"Ironsights", "walkStrafeRoll", &CodecFor<float>::get()},
        {"Ironsights", "jumpAmt", &CodecFor<float>::get()},
        {"Ironsights", "cameraIdleBob", &CodecFor<bool>::get()},
        {"Ironsights", "cameraSwimBob", &CodecFor<bool>::get()},
        {"Ironsights", "zoomMode", &CodecFor<int>::get()},
        {"Ironsights", "zoomSensitivity", &CodecFor<float>::get()},
        {"WeaponBehavior", "ammo", &CodecFor<int>::get()},
        {"WeaponBehavior", "haveWeapon", &CodecFor<bool>::get()},
        {"WeaponBehavior", "canZoom", &CodecFor<bool>::get()},
        {"PlayerWeapons", "weaponOrder", &CodecFor<std::vector<ObjectRef>>::get()},
    };
    std::vector<std::string> absent;
    for (const Read& r : reads) {
        const ClassInfo* info = ClassRegistry::get().find(r.cls);
        if (!info) {
            absent.push_back(r.cls);
            continue;
        }
        const FieldInfo* f = info->field(r.field);
        ASSERT_NE(f, nullptr) << r.cls << " has no field '" << r.field << "'";
        EXPECT_EQ(f->codec, r.codec) << r.cls << "." << r.field << " is a " << f->codec->typeName;
    }
    // The shipped rig builds, and carries the classes code now reaches by type.
    Engine engine;
    ASSERT_TRUE(installContent(engine, SL_ASSETS_DIR, false));
    Object* rig = spawn(loadTemplate("templates/player.json"), Vec3(0), identityQuat());
    ASSERT_NE(rig, nullptr);
    EXPECT_NE(rig->getComponentInChildren<FPSPlayer>(true), nullptr);
    EXPECT_NE(rig->getComponentInChildren<CameraKick>(true), nullptr);
    for (const char* cls : {"FPSPlayer", "CameraKick", "FPSPlayerController", "InputControl"})
        EXPECT_NE(ClassRegistry::get().find(cls), nullptr) << cls;
    if (!absent.empty()) RecordProperty("not_in_this_build", absent.front());
}

}  // namespace
}  // namespace sl
