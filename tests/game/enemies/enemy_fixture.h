// A mission with physics for the enemy tests: the mission controller on "GameManager" counting
// the enemies of level 1, a floor, and helpers that put soldiers and their dead bodies in it.
#pragma once

#include "engine/app/services.h"
#include "engine/content/content.h"
#include "engine/content/template_ref.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/RemoveBody.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/register_game.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "tests/game/mission/mission_fixture.h"

namespace sl::enemy_test {

class EnemyMission : public mission_test::MissionTest {
protected:
    void SetUp() override {
        registerEngineComponents();
        registerGameComponents();
        setAssetsDir(SL_ASSETS_DIR);
        MissionTest::SetUp();
        physicsWorld = &installPhysics(engine);
        store_.setInt("levelSelected", 1);
        store_.setFloat("Level1Time", 1000.0f);
    }

    // Level 1 with `count` enemy slots; returns the slots, live once the level is switched on.
    std::vector<Object*> mission(int count) {
        buildMission({count});
        Object* list = levelsRoot->child(0)->findChild("Enemies");
        std::vector<Object*> out(list->children().begin(), list->children().end());
        Object* ground = obj("Ground", levelsRoot->child(0));
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({200, 1, 200});
        return out;
    }

    // Makes a slot a soldier standing at `at` with hit points and, if asked, a dead body.
    CharacterDamage* soldier(Object* slot, Vec3 at, bool withBody) {
        slot->setPosition(at);
        slot->setLayer(13);
        auto* cd = slot->addComponent<CharacterDamage>();
        if (withBody) {
            cd->deadReplacement = loadTemplate("templates/enemy_dead_body.json");
            // The same parts the dead body has, so the pose copy finds its namesakes.
            Object* model = obj("Model", slot);
            model->setLocalPosition({0, -1, 0});
            const std::pair<const char*, Vec3> parts[] = {{"Pelvis", {0, 0.95f, 0}}, {"Chest", {0, 1.3f, 0}},
                                                          {"Head", {0, 1.62f, 0}},   {"ArmL", {-0.3f, 1.5f, 0}},
                                                          {"ArmR", {0.3f, 1.5f, 0}}, {"LegL", {-0.1f, 0.88f, 0}},
                                                          {"LegR", {0.1f, 0.88f, 0}}};
            for (const auto& [part, pivot] : parts) obj(part, model)->setLocalPosition(pivot);
        }
        return cd;
    }

    // The player rig of the mission fixture made whole: body, state, movement, the camera with
    // its kick, and a weapon rack holding one gun. Its feet go to level 1's spawn at `feet`.
    void rig(Vec3 feet) {
        levelsRoot->child(0)->findChild("SpawnPoint")->setLocalPosition(feet + Vec3(0, 1, 0));
        playerObj->setTag("Player");
        playerObj->setLayer(11);
        playerObj->setPosition(feet + Vec3(0, 1, 0));
        auto* body = playerObj->addComponent<Body>();
        body->setFreezeRotation(true);
        playerObj->addComponent<CapsuleCollider>()->friction = 0;
        input->setEnabled(false);
        fps = playerObj->addComponent<FPSPlayer>();
        Object* camRig = obj("CameraRig");
        camRig->setPosition(playerObj->position());
        Object* camera = obj("MainCamera", camRig);
        Object* weapons = obj("Weapons", camera);
        rack = obj("Rack", weapons)->addComponent<PlayerWeapons>();
        gun = obj("Rifle", rack->object().parent())->addComponent<WeaponBehavior>();
        rack->CurrentWeaponBehaviorComponent = gun;
        auto* kick = camera->addComponent<CameraKick>();
        kick->playerObj = playerObj;
        kick->weaponObj = weapons;
        lean = obj("LeanPoint", camera);
        walker = playerObj->addComponent<FPSRigidBodyWalker>();
        walker->CameraObj = camRig;
        walker->mainCamTransform = camera;
        walker->leanObj = lean;
        fps->mainCamTransform = camera;
    }

    // A soldier from one of the shipped templates, standing at `feet` and facing `yaw` degrees
    // (0: +Z), placed in level 1's "Enemies" so the mission counts it.
    Object* enemy(const char* templ, Vec3 feet, float yaw = 0) {
        Object* list = levelsRoot->child(0)->findChild("Enemies");
        Object* o = spawn(loadTemplate(std::string("templates/") + templ), feet + Vec3(0, 1.0f, 0),
                          angleAxis(yaw, axis::up), list);
        return o;
    }
    // A fixed box on `layer` with its centre at `center`.
    Object* wall(Vec3 center, Vec3 size, int layer) {
        Object* o = obj("Wall", levelsRoot->child(0));
        o->setPosition(center);
        o->setLayer(layer);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }

    PhysicsWorld* physicsWorld = nullptr;
    FPSPlayer* fps = nullptr;
    FPSRigidBodyWalker* walker = nullptr;
    PlayerWeapons* rack = nullptr;
    WeaponBehavior* gun = nullptr;
    Object* lean = nullptr;
};

}  // namespace sl::enemy_test
