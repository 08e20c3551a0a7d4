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
#include "game/register_game.h"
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
            const std::pair<const char*, Vec3> parts[] = {{"Pelvis", {0, -0.05f, 0}}, {"Chest", {0, 0.3f, 0}},
                                                          {"Head", {0, 0.62f, 0}},    {"ArmL", {-0.3f, 0.5f, 0}},
                                                          {"ArmR", {0.3f, 0.5f, 0}},  {"LegL", {-0.1f, -0.12f, 0}},
                                                          {"LegR", {0.1f, -0.12f, 0}}};
            for (const auto& [part, pivot] : parts) obj(part, slot)->setLocalPosition(pivot);
        }
        return cd;
    }

    PhysicsWorld* physicsWorld = nullptr;
};

}  // namespace sl::enemy_test
