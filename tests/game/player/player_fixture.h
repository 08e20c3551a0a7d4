// A small physics world with a player rig built in code: a body with its capsule, input, state
// and footsteps; a camera rig with the look component; the main camera with the kick. Tests
// drive the input fields directly (the input component itself is switched off) and step frames.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/Footsteps.h"
#include "game/player/InputControl.h"
#include "game/player/SmoothMouseLook.h"

#include <gtest/gtest.h>

#include <functional>

namespace sl::test {

constexpr int kWorldLayer = 0;
constexpr int kPlayerLayer = 11;
constexpr int kLeanLayer = 20;
// Everything but the player's own body and lean collider.
constexpr int kClipMask = static_cast<int>(~(layerBit(kPlayerLayer) | layerBit(kLeanLayer)) & 0x7FFFFFFFu);
constexpr double kFrame = 1.0 / 50.0;

struct PlayerWorld : ::testing::Test {
    Store store;  // in memory
    Engine engine;
    PhysicsWorld& physics = installPhysics(engine);
    Object* player = nullptr;
    Object* camRig = nullptr;
    Object* camera = nullptr;
    Body* body = nullptr;
    FPSRigidBodyWalker* walker = nullptr;
    FPSPlayer* fps = nullptr;
    InputControl* input = nullptr;
    SmoothMouseLook* look = nullptr;

    void SetUp() override {
        setStore(&store);
        store.setInt("levelSelected", 1);
    }
    void TearDown() override { setStore(nullptr); }

    // A fixed box with its centre at `center`.
    Object* box(const char* name, Vec3 center, Vec3 size, int layer = kWorldLayer, const char* tag = nullptr) {
        Object* o = engine.createObject(name);
        o->setPosition(center);
        o->setLayer(layer);
        if (tag) o->setTag(tag);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
    // A floor whose top is at height `top`.
    Object* floor(float top = 0.0f, Vec3 center = {0, 0, 0}, Vec3 size = {60, 1, 60}) {
        return box("Floor", {center.x, top - size.y * 0.5f, center.z}, size);
    }

    // The rig with its feet at `feet`, facing +Z. `withState` adds the player's state component.
    void makePlayer(Vec3 feet, bool withState = true) {
        player = engine.createObject("Player");
        player->setTag("Player");
        player->setLayer(kPlayerLayer);
        player->setPosition(feet + Vec3(0, 1.0f, 0));
        body = player->addComponent<Body>();
        body->mass = 1.0f;
        body->setFreezeRotation(true);
        auto* cap = player->addComponent<CapsuleCollider>();
        cap->friction = 0.0f;
        input = player->addComponent<InputControl>();
        input->setEnabled(false);  // the tests write its fields
        if (withState) fps = player->addComponent<FPSPlayer>();
        player->addComponent<Footsteps>();

        camRig = engine.createObject("CameraRig");
        camRig->setPosition(player->position());
        look = camRig->addComponent<SmoothMouseLook>();
        look->spawnRotation = {0.0f};
        camera = engine.createObject("MainCamera");
        camera->setParent(camRig, false);
        auto* kick = camera->addComponent<CameraKick>();
        kick->playerObj = player;

        walker = player->addComponent<FPSRigidBodyWalker>();
        walker->CameraObj = camRig;
        walker->mainCamTransform = camera;
        walker->clipMask = kClipMask;
        if (fps) fps->mainCamTransform = camera;
    }

    // Empties the world for the next case of a table (the clocks run on).
    void reset() {
        for (Object* r : engine.allRoots()) engine.destroyImmediate(r);
        frames(1);
        player = camRig = camera = nullptr;
        body = nullptr;
        walker = nullptr;
        fps = nullptr;
        input = nullptr;
        look = nullptr;
    }

    void frames(int n) { engine.runFrames(n, kFrame); }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    // Steps frame by frame until `done` holds or `limit` seconds pass; true when it held.
    bool until(const std::function<bool()>& done, double limit) {
        for (int i = 0; i < static_cast<int>(limit / kFrame); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    // Lets the body come to rest and the stance settle (heights apply after 0.5 s).
    void settle() { seconds(1.0); }
    float feetY() const { return player->position().y - walker->capsule->height * 0.5f; }

    // One press of a held button: down for `held` frames, then up.
    void press(bool InputControl::*button, int held = 2) {
        input->*button = true;
        frames(held);
        input->*button = false;
        frames(1);
    }
};

// A player world whose sounds are recorded by the silent backend, for tests that listen.
struct ListeningPlayerWorld : PlayerWorld {
    SilentAudioBackend* sounds = nullptr;
    void SetUp() override {
        PlayerWorld::SetUp();
        sounds = Audio::of(engine).silent();
    }
    static AudioClipRef clip(const char* name) {
        return AudioClip::fromSamples(name, 1, 8000, std::vector<int16_t>(80));
    }
    size_t played(const std::string& name) const {
        size_t n = 0;
        for (const auto& r : sounds->starts()) n += r.clip == name;
        return n;
    }
};

}  // namespace sl::test
