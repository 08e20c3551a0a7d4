// [player][movement] Ladders, water and the sounds of landing, breath and death.
#include "engine/audio/audio.h"
#include "player_fixture.h"

namespace sl::test {
namespace {

struct ClimbSwim : ListeningPlayerWorld {};

// One player runs through all the cases, and each expected value is a vertical speed: a level gaze
// with the stick forward still climbs at 1, and the jump and crouch buttons give 0.75 x 4 = 3 up
// or down with no stick at all.
TEST_F(ClimbSwim, LadderSpeedFollowsTheViewPitch) {
    floor();
    makePlayer({0, 0, 0});
    settle();
    look->setEnabled(false);
    walker->climbing = true;  // as a ladder volume sets it
    struct Case {
        float pitch, moveY;
        bool jump, crouch;
        float vertical;
    };
    const Case cases[] = {
        {0, 1, false, false, 1.0f},     // straight ahead
        {48, 1, false, false, 4.0f},    // 48 up: climbSpeed
        {90, 1, false, false, 4.0f},    // capped at climbSpeed
        {-24, 1, false, false, -1.0f},  // 24 down descends
        {0, 0, true, false, 3.0f},      // the jump button climbs at 0.75 x climbSpeed
        {0, 0, false, true, -3.0f},     // the crouch button slides down as fast
        {0, 0, false, false, 0.0f},     // hands on the rungs: no drift
    };
    player->setPosition({0, 20, 0});  // well clear of the floor
    // The body is not put back between cases, so the last one starts from the slide at -3 and has
    // to come to rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        look->inputY = c.pitch;
        input->moveY = c.moveY;
        input->jumpHold = c.jump;
        input->crouchHold = c.crouch;
        frames(5);
        EXPECT_NEAR(body->velocity().y, c.vertical, 0.02f);
        EXPECT_TRUE(walker->grounded);
        EXPECT_TRUE(walker->hideWeapon);
    }
}

TEST_F(ClimbSwim, HoldingBreathTooLongDrownsAndSurfacingGasps) {
    floor();
    makePlayer({0, 0, 0});
    fps->gasp = clip("gasp");
    settle();
    const float t0 = static_cast<float>(engine.time().time);
    walker->holdingBreath = true;  // as a water volume sets it
    // The dive is timed from now, not from the start of the world, so the settling time does not
    // count as held breath.
    walker->diveStartTime = t0;
    seconds(14.8);
    EXPECT_FLOAT_EQ(fps->hitPoints, 100.0f);
    EXPECT_TRUE(walker->drowning);
    // Now 15.2 s into the dive: the first loss of 7 falls between 14.8 and 15.2 s, after drowning
    // is already set.
    seconds(0.4);
    EXPECT_FLOAT_EQ(fps->hitPoints, 93.0f);
    // At 16.95 s exactly one more loss has come, 93 - 7 = 86.
    seconds(1.75);
    EXPECT_FLOAT_EQ(fps->hitPoints, 86.0f);
    walker->holdingBreath = false;
    frames(3);
    EXPECT_EQ(played("gasp"), 1u);
    EXPECT_FALSE(walker->drowning);
    seconds(1.0);
    // Still one: the gasp belongs to the moment of surfacing and must not repeat while the player
    // breathes.
    EXPECT_EQ(played("gasp"), 1u);
}

TEST_F(ClimbSwim, OnlyADropAboveTwoSoundsOnLanding) {
    struct Case {
        float drop;
        size_t sounds;
    };
    // The two drops lie either side of 2, and neither may cost health.
    for (const Case& c : {Case{1.5f, 0}, Case{2.6f, 1}}) {
        SCOPED_TRACE(c.drop);
        reset();
        floor();
        makePlayer({0, c.drop, 0});
        player->getComponent<Footsteps>()->dirtLand = clip("land");
        ASSERT_TRUE(until([&] { return walker->grounded && !walker->falling; }, 3.0));
        frames(2);
        EXPECT_EQ(played("land"), c.sounds);
        EXPECT_FLOAT_EQ(fps->hitPoints, 100.0f);
    }
}

TEST_F(ClimbSwim, DeathStopsControlAndLetsTheBodyTopple) {
    floor();
    makePlayer({0, 0, 0});
    fps->die = clip("die");
    settle();
    input->moveY = 1;
    seconds(1.0);
    // One more than the maximum kills from any health up to full.
    fps->ApplyDamage(fps->maximumHitPoints + 1);
    EXPECT_EQ(played("die"), 1u);
    seconds(1.0);
    EXPECT_FALSE(look->enabled());
    EXPECT_FALSE(body->freezeRotationX);
    // The stick is still held forward here, so a zero shows that death cut the input.
    EXPECT_EQ(walker->inputY, 0.0f);
    seconds(0.5);
    EXPECT_NEAR(walker->capsule->height, walker->crouchingCapsuleHeight / 1.15f, 1e-4f);  // lies at prone height
    const Vec3 v = body->velocity();
    EXPECT_LT(glm::length(Vec3(v.x, 0, v.z)), 0.5f);
}

// The boundary between alive and dead: movement stops although the stick is held, but the body
// stays upright and the view still turns, unlike after a death.
TEST_F(ClimbSwim, AtExactlyOneHitPointThePlayerStandsStill) {
    floor();
    makePlayer({0, 0, 0});
    settle();
    fps->hitPoints = 1.0f;
    input->moveY = 1;
    const Vec3 start = player->position();
    seconds(1.0);
    EXPECT_LT(glm::length(player->position() - start), 0.02f);
    EXPECT_TRUE(body->freezeRotationX);
    EXPECT_TRUE(look->enabled());
}

}  // namespace
}  // namespace sl::test
