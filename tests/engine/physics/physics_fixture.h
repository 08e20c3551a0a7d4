// A small headless physics scene for tests: an engine with physics installed, helpers to place
// boxes and bodies, and a recorder component that counts callbacks.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sl::test {

// Counts every physics callback its object receives and keeps the last contact.
class Recorder : public Component {
    SL_COMPONENT(Recorder)
public:
    static void describe(Describe<Recorder>&) {}
    int enters = 0, stays = 0, exits = 0;
    int contactEnters = 0, contactStays = 0, contactExits = 0;
    std::vector<std::string> others;  // names of the other objects, in order of events
    Contact lastContact;
    std::vector<MoverHit> moverHits;
    void onTriggerEnter(Collider& c) override { ++enters, others.push_back(c.object().name()); }
    void onTriggerStay(Collider&) override { ++stays; }
    void onTriggerExit(Collider& c) override { ++exits, others.push_back(c.object().name()); }
    void onContactEnter(const Contact& c) override { ++contactEnters, lastContact = c; }
    void onContactStay(const Contact& c) override { ++contactStays, lastContact = c; }
    void onContactExit(const Contact&) override { ++contactExits; }
    void onMoverHit(const MoverHit& h) override { moverHits.push_back(h); }
};

struct PhysicsFixture : ::testing::Test {
    Engine engine;
    PhysicsWorld& world = installPhysics(engine);
    static constexpr double kStep = 0.02;

    Object* box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0) {
        Object* o = engine.createObject(name);
        o->setPosition(pos);
        o->setLayer(layer);
        o->addComponent<BoxCollider>()->size = size;
        return o;
    }
    Object* trigger(const std::string& name, Vec3 pos, Vec3 size, int layer = 0) {
        Object* o = box(name, pos, size, layer);
        o->getComponent<BoxCollider>()->isTrigger = true;
        return o;
    }
    Body* dynamicBox(const std::string& name, Vec3 pos, Vec3 size = Vec3(1), float mass = 1, int layer = 0) {
        Object* o = box(name, pos, size, layer);
        Body* b = o->addComponent<Body>();
        b->mass = mass;
        return b;
    }
    Object* floor(float top = 0, int layer = 0) { return box("Floor", {0, top - 0.5f, 0}, {60, 1, 60}, layer); }
    void steps(int n) { engine.runFrames(n, kStep); }
};

}  // namespace sl::test
