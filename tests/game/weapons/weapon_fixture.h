// The shipped player rig (its template, with the real rack of five guns and a knife) standing in
// a small physics world; the input component is switched off so tests write the trigger and the
// other input fields themselves.
#pragma once

#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/content/template_ref.h"
#include "engine/fx/particles.h"
#include "engine/fx/pool.h"
#include "engine/render/renderer.h"
#include "game/enemies/CharacterDamage.h"
#include "game/player/AmmoText.h"
#include "game/player/WorldRecenter.h"
#include "game/weapons/Ironsights.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponEffects.h"
#include "tests/game/player/player_fixture.h"

namespace sl {
void registerPlayerComponents();
void registerWeaponComponents();
void registerVolumeComponents();
}  // namespace sl

namespace sl::test {

enum Slot { kHands = 0, kRifle = 1, kPistol = 2, kSmg = 3, kShotgun = 4, kSniper = 5, kKnife = 6 };

struct WeaponRig : PlayerWorld {
    PlayerWeapons* rack = nullptr;
    Ironsights* iron = nullptr;
    Object* cam = nullptr;

    void SetUp() override {
        PlayerWorld::SetUp();
        setAssetsDir(SL_ASSETS_DIR);
        registerPhysicsComponents();
        registerAudioComponents();
        registerAnimComponents();
        registerRenderComponents();
        registerFxComponents();
        registerPlayerComponents();
        registerWeaponComponents();
        registerVolumeComponents();  // the rig's object-dragging tool
        ClassRegistry::get().add<AmmoText>();
        ClassRegistry::get().add<InputControl>();
        ClassRegistry::get().add<WorldRecenter>();
        engine.random().seed(7);
        floor();
        Object* root = spawn(loadTemplate("templates/player.json"), Vec3(0, 1.1f, 0), identityQuat());
        ASSERT_NE(root, nullptr);
        player = root->findChild("Player");
        cam = root->findChild("CameraRig/MainCamera");
        ASSERT_TRUE(player && cam);
        walker = player->getComponent<FPSRigidBodyWalker>();
        fps = player->getComponent<FPSPlayer>();
        input = player->getComponent<InputControl>();
        iron = player->getComponent<Ironsights>();
        input->setEnabled(false);
        frames(1);
        rack = engine.findOfType<PlayerWeapons>();
        ASSERT_NE(rack, nullptr);
    }

    WeaponBehavior* weapon(int slot) const { return rack->weaponAt(slot); }

    // Brings `slot` out and waits until it is ready to fire (past the switch and ready time).
    WeaponBehavior* draw(int slot) {
        // The level's first seconds: no reloads, no ready period, and a pump still closing
        // (the closing time counts from 0).
        pastLevelStart();
        rack->startRoutine(rack->SelectWeapon(slot));
        seconds(1.0);
        return weapon(slot);
    }
    // Holds the trigger for `s` seconds, then lets go; the number of shots fired meanwhile.
    int hold(WeaponBehavior* w, double s) {
        const int before = w->shotsFired();
        input->fireHold = true;
        seconds(s);
        input->fireHold = false;
        frames(1);
        return w->shotsFired() - before;
    }
    // A wall across the line of fire, `ahead` units in front of the camera.
    Object* wall(float ahead, int layer = kWorldLayer, const char* tag = "Stone") {
        return box("Wall", cam->position() + Vec3(0, 0, ahead), {20, 20, 0.5f}, layer, tag);
    }
    // An enemy body on layer 13 in front of the camera.
    CharacterDamage* enemy(float ahead, float hp = 1000) {
        Object* t = engine.createDetached("Enemy");
        t->setLayer(13);
        t->setTag("Flesh");
        t->setPosition(cam->position() + Vec3(0, 0, ahead));
        t->addComponent<BoxCollider>()->setSize({2, 2, 0.5f});
        auto* d = t->addComponent<CharacterDamage>();
        d->hitPoints = hp;
        engine.activate(t, engine.activeScene());
        physics.syncTransforms();
        return d;
    }
    // Past the first 2 s of the level, when reloads and the ready period apply.
    void pastLevelStart() {
        if (engine.time().time < 2.2) seconds(2.2 - engine.time().time);
    }
};

}  // namespace sl::test
