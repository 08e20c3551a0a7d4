// A mission with physics for the prop and pickup tests: the enemy tests' mission and player
// rig, the shipped prop templates placed where a case wants them, stand-in soldiers, and what
// the silent audio recorded.
#pragma once

#include "engine/audio/audio.h"
#include "tests/game/enemies/enemy_fixture.h"

#include <string>

namespace sl::world_test {

class WorldMission : public enemy_test::EnemyMission {
protected:
    void SetUp() override {
        EnemyMission::SetUp();
        audio = Audio::of(engine).silent();
    }

    // A shipped template of assets/templates/world/ at `at`, live at once.
    Object* place(const std::string& templ, Vec3 at) {
        Object* o = spawn(loadTemplate("templates/world/" + templ), at, identityQuat());
        physicsWorld->syncTransforms();
        return o;
    }
    // A stand-in soldier: hit points and a capsule a metre tall on the enemy layer, centred at `at`;
    // `pushable` gives it a physics body.
    CharacterDamage* dummy(Vec3 at, float hp = 1000.0f, bool pushable = false) {
        Object* o = obj("Dummy");
        o->setPosition(at);
        o->setLayer(13);
        o->addComponent<CapsuleCollider>()->setSize(0.4f, 1.0f);
        if (pushable) o->addComponent<Body>()->mass = 80.0f;
        auto* cd = o->addComponent<CharacterDamage>();
        cd->hitPoints = hp;
        physicsWorld->syncTransforms();
        return cd;
    }
    // Sounds of the clip file `clip` ("pickup.wav") started so far.
    int plays(const std::string& clip) const {
        int n = 0;
        for (const auto& r : audio->starts()) n += r.clip == clip;
        return n;
    }
    void seconds(double s) { run(s); }

    SilentAudioBackend* audio = nullptr;
};

}  // namespace sl::world_test
