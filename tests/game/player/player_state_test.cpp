// [player][health] Damage, healing and death of the player's state, and the use ray.
#include "engine/audio/audio.h"
#include "game/player/HealthText.h"
#include "game/player/LeanColliderDamage.h"
#include "player_fixture.h"

namespace sl::test {
namespace {

struct PlayerState : PlayerWorld {
    Object* hud = nullptr;
    std::vector<HealthText*> texts;

    void SetUp() override {
        PlayerWorld::SetUp();
        floor();
        makePlayer({0, 0, 0});
        settle();
        // The health readout carries two texts: one on the copy, one below it.
        hud = engine.createObject("HealthHud");
        Object* shadow = engine.createObject("Shadow");
        shadow->setParent(hud, false);
        texts = {hud->addComponent<HealthText>(), shadow->addComponent<HealthText>()};
        fps->healthGuiObjInstance = hud;
    }
};

TEST_F(PlayerState, HitsDownToHalfAPointKillOnceAndShowZero) {
    for (float d : {40.0f, 40.0f, 19.5f}) {
        fps->ApplyDamage(d);
        frames(1);
    }
    EXPECT_FLOAT_EQ(fps->hitPoints, 0.5f);
    for (HealthText* t : texts) EXPECT_EQ(t->healthGui, 0.0f);  // a half rounds to even
    EXPECT_EQ(fps->deathCount(), 1);

    // The dead take no more damage and no healing, and die only once.
    fps->ApplyDamage(50);
    fps->HealPlayer(50);
    frames(5);
    EXPECT_FLOAT_EQ(fps->hitPoints, 0.5f);
    EXPECT_EQ(fps->deathCount(), 1);
    EXPECT_TRUE(body->freezeRotationX == false);  // the body may topple
}

TEST_F(PlayerState, PainSoundsFollowTheHitAndPauseBetweenHits) {
    SilentAudioBackend* sounds = Audio::of(engine).silent();
    ASSERT_NE(sounds, nullptr);
    auto tone = [](const char* n) { return AudioClip::fromSamples(n, 1, 8000, std::vector<int16_t>(80)); };
    fps->painBig = tone("painBig");
    fps->painLittle = tone("painLittle");
    fps->painDrown = tone("painDrown");
    struct Case {
        float hp, damage;
        bool underWater;
        const char* expected;
    };
    for (const Case& c : {Case{80, 35, false, "painBig"}, Case{80, 20, false, "painLittle"},
                          Case{35, 20, false, "painBig"}, Case{80, 5, true, "painDrown"}}) {
        SCOPED_TRACE(c.expected);
        seconds(0.8);  // past the pause after the previous hit
        sounds->clearStarts();
        fps->hitPoints = c.hp;
        walker->holdingBreath = c.underWater;
        fps->ApplyDamage(c.damage);
        ASSERT_EQ(sounds->starts().size(), 1u);
        EXPECT_EQ(sounds->starts()[0].clip, c.expected);
        EXPECT_NEAR(glm::length(sounds->starts()[0].position - camera->position()), 0.0f, 1e-4f);
        walker->holdingBreath = false;
        fps->ApplyDamage(1);  // within 0.5 s of the last: silent
        EXPECT_EQ(sounds->starts().size(), 1u);
    }
    // A hit's flash is as strong as the damage over 5.
    fps->ApplyDamage(2);
    EXPECT_FLOAT_EQ(fps->painFadeColor.a, 0.4f);
}

TEST_F(PlayerState, PauseFreezesTimeAndSlowMotionEasesTheTimeScale) {
    press(&InputControl::pausePress, 1);
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    const double frozen = engine.time().time;
    frames(10);
    EXPECT_EQ(engine.time().time, frozen);
    press(&InputControl::pausePress, 1);
    EXPECT_EQ(engine.time().timeScale, 1.0f);

    press(&InputControl::bulletTimePress, 1);
    EXPECT_TRUE(fps->bulletTimeActive);
    EXPECT_LT(engine.time().timeScale, 1.0f);
    EXPECT_GT(engine.time().timeScale, 0.35f);  // eased, at most 3 per second
    seconds(1.0);
    EXPECT_FLOAT_EQ(engine.time().timeScale, fps->bulletTimeSpeed);
    press(&InputControl::bulletTimePress, 1);
    EXPECT_FALSE(fps->bulletTimeActive);
    seconds(1.0);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
}

TEST_F(PlayerState, StarvingHurtsOnItsOwnClockUntilFed) {
    fps->usePlayerHunger = true;
    fps->hungerInterval = 0.1f;
    fps->hungerPoints = 95;
    const float t = static_cast<float>(engine.time().time);
    fps->lastHungerTime = fps->lastStarveTime = t;
    seconds(0.75);  // five hunger points (one a little over every 0.1 s): full
    EXPECT_FLOAT_EQ(fps->hungerPoints, fps->maxHungerPoints);
    EXPECT_FLOAT_EQ(fps->hitPoints, 100.0f);
    seconds(2.35);  // the first starvation tick 3 s after the last
    EXPECT_FLOAT_EQ(fps->hitPoints, 95.0f);
    seconds(3.0);
    EXPECT_FLOAT_EQ(fps->hitPoints, 90.0f);
    fps->UpdateHunger(-50);  // a meal
    seconds(3.0);
    EXPECT_FLOAT_EQ(fps->hitPoints, 90.0f);
    EXPECT_LT(fps->hungerPoints, fps->maxHungerPoints);
}

TEST_F(PlayerState, APlayerStarvedAndParchedBelowOneHitPointDiesOnce) {
    fps->usePlayerHunger = fps->usePlayerThirst = true;
    fps->hungerPoints = fps->maxHungerPoints;
    fps->thirstPoints = fps->maxThirstPoints;
    fps->starveAmt = fps->thirstDamAmt = -40.0f;
    fps->hitPoints = 100.0f;
    fps->ApplyDamage(19.5f);  // 80.5, then 40.5 and 0.5: dead with half a point left
    seconds(8.0);
    EXPECT_LT(fps->hitPoints, 1.0f);
    EXPECT_GT(fps->hitPoints, 0.0f);
    seconds(10.0);
    EXPECT_EQ(fps->deathCount(), 1);
}

TEST_F(PlayerState, InvulnerableKeepsItsHitPoints) {
    fps->invulnerable = true;
    fps->ApplyDamage(150);
    EXPECT_FLOAT_EQ(fps->hitPoints, 100.0f);
    EXPECT_EQ(fps->deathCount(), 0);
    EXPECT_FLOAT_EQ(fps->painFadeColor.a, 30.0f);  // the flash still shows the hit
}

TEST_F(PlayerState, HealingStopsAtTheMaximumAndRegenerationAtItsOwnCap) {
    fps->hitPoints = 190;
    fps->HealPlayer(25);
    EXPECT_FLOAT_EQ(fps->hitPoints, 200.0f);
    for (HealthText* t : texts) EXPECT_EQ(t->healthGui, 200.0f);

    fps->hitPoints = 120;
    fps->ApplyDamage(70);  // 50 left
    fps->regenerateHealth = true;
    seconds(6.5);
    EXPECT_FLOAT_EQ(fps->hitPoints, 50.0f);
    seconds(1.5);  // 7 s after the hit it regains 25 per second
    EXPECT_GT(fps->hitPoints, 55.0f);
    seconds(3.0);
    EXPECT_GE(fps->hitPoints, 100.0f);
    EXPECT_LT(fps->hitPoints, 101.0f);
}

TEST_F(PlayerState, ALeanColliderPassesItsHitsOn) {
    Object* lean = engine.createObject("Lean");
    lean->setParent(camera, false);
    auto* relay = lean->addComponent<LeanColliderDamage>();
    frames(1);
    relay->ApplyDamage(12);
    EXPECT_FLOAT_EQ(fps->hitPoints, 88.0f);
}

// Counts the messages the use ray sends.
class UseCounter final : public Component {
    SL_COMPONENT(UseCounter)
public:
    int picked = 0, activated = 0;
    static void describe(Describe<UseCounter>& d) {
        d.op("PickUpItem", &UseCounter::PickUpItem).op("ActivateObject", &UseCounter::ActivateObject);
    }
    void PickUpItem() { ++picked; }
    void ActivateObject() { ++activated; }
};

TEST_F(PlayerState, TheUseRayActivatesAUsableObjectOncePerPress) {
    fps->rayMask = static_cast<int>(layerBit(kWorldLayer));
    // A switch in front of the camera; its parent answers as well (messages go upward).
    Object* panel = engine.createObject("Panel");
    auto* parentCounter = panel->addComponent<UseCounter>();
    Object* button = box("Button", camera->position() + Vec3(0, 0, 1.2f), {0.4f, 0.4f, 0.2f}, kWorldLayer, "Usable");
    button->setParent(panel, true);
    auto* counter = button->addComponent<UseCounter>();
    Object* plain = box("Crate", camera->position() + Vec3(1.5f, 0, 0.6f), {0.4f, 0.4f, 0.4f});
    auto* crateCounter = plain->addComponent<UseCounter>();
    frames(2);

    input->useHold = true;
    seconds(0.5);
    EXPECT_EQ(counter->picked, 1);
    EXPECT_EQ(counter->activated, 1);
    EXPECT_EQ(parentCounter->activated, 1);
    input->useHold = false;
    frames(2);
    input->useHold = true;
    frames(3);
    input->useHold = false;
    EXPECT_EQ(counter->activated, 2);

    // Turned toward an untagged object nothing is sent.
    look->setEnabled(false);
    camRig->setRotation(angleAxis(68.0f, axis::up));
    frames(2);
    input->useHold = true;
    frames(3);
    input->useHold = false;
    EXPECT_EQ(crateCounter->activated, 0);
    EXPECT_EQ(counter->activated, 2);
}

}  // namespace
}  // namespace sl::test
