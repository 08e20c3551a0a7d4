// [player][rig] The player rig from its template, driven by a scripted input through a small
// course: walk from the spawn point to a marked spot, jump onto a box, crouch under a beam.
#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/content/template_ref.h"
#include "engine/fx/particles.h"
#include "engine/render/renderer.h"
#include "game/player/AmmoText.h"
#include "game/player/WorldRecenter.h"
#include "player_fixture.h"

namespace sl {
void registerPlayerComponents();
void registerWeaponComponents();
}  // namespace sl

namespace sl::test {
namespace {

struct RigWalkthrough : PlayerWorld {
    void SetUp() override {
        PlayerWorld::SetUp();
        setAssetsDir(SL_ASSETS_DIR);
        registerPhysicsComponents();
        registerAudioComponents();
        registerAnimComponents();
        registerRenderComponents();
        registerPlayerComponents();
        registerWeaponComponents();
        registerFxComponents();
        ClassRegistry::get().add<AmmoText>();
        ClassRegistry::get().add<InputControl>();
        ClassRegistry::get().add<WorldRecenter>();
    }

    // Spawns the rig with the body's feet at `feet`, as the mission does at a spawn point.
    bool spawnRig(Vec3 feet) {
        TemplateRef t = loadTemplate("templates/player.json");
        if (!t) return false;
        Object* root = spawn(t, feet + Vec3(0, 1.1f, 0), identityQuat());
        if (!root) return false;
        player = root->findChild("Player");
        camRig = root->findChild("CameraRig");
        camera = root->findChild("CameraRig/MainCamera");
        if (!player || !camRig || !camera) return false;
        walker = player->getComponent<FPSRigidBodyWalker>();
        fps = player->getComponent<FPSPlayer>();
        input = player->getComponent<InputControl>();
        body = player->getComponent<Body>();
        look = camRig->getComponent<SmoothMouseLook>();
        if (input) input->setEnabled(false);  // the script writes the input
        return walker && fps && input && body && look;
    }
};

TEST_F(RigWalkthrough, TheTemplateBuildsACompleteRig) {
    ASSERT_TRUE(spawnRig({0, 0, 0}));
    floor();
    frames(2);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->layer(), 11);
    EXPECT_EQ(player->parent(), nullptr) << "the rig's root is dissolved at start";
    EXPECT_EQ(walker->SmoothMouseLookComponent.get(), look);
    ASSERT_NE(walker->leanCol.get(), nullptr);
    EXPECT_EQ(walker->leanCol->object().layer(), 20);
    EXPECT_FALSE(walker->leanCol->enabled());
    auto* clips = camera->getComponent<ClipPlayer>();
    ASSERT_NE(clips, nullptr);
    EXPECT_NE(clips->state("CameraJump"), nullptr);
    EXPECT_NE(clips->state("CameraLand"), nullptr);
    auto* steps = player->getComponent<Footsteps>();
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->metalSteps.size(), 2u);
    EXPECT_TRUE(steps->dirtLand);
    EXPECT_TRUE(fps->painBig && fps->painLittle && fps->jumpfx && fps->gasp);
    EXPECT_EQ(camera->getComponent<CameraKick>()->playerObj.get(), player);
}

TEST_F(RigWalkthrough, WalksToTheMarkJumpsOntoTheBoxAndCrouchesUnderTheBeam) {
    floor(0, {0, 0, 0}, {20, 1, 60});
    box("Crate", {0, 0.4f, 10.0f}, {4, 0.8f, 4});  // top 0.8, z from 8 to 12
    box("Beam", {0, 2.0f, 16.0f}, {6, 0.8f, 2});   // underside 1.6, z from 15 to 17
    const Vec3 mark{0, 0, 3.0f};
    ASSERT_TRUE(spawnRig({0, 0, 0}));
    settle();
    ASSERT_TRUE(walker->grounded);
    EXPECT_NEAR(feetY(), 0.0f, 0.05f);

    // Walk to the mark and stop there, letting go early by the distance the eased input coasts.
    input->moveY = 1;
    const float coast = walker->walkSpeed / walker->InputLerpSpeed;
    ASSERT_TRUE(until([&] { return player->position().z >= mark.z - coast; }, 5.0));
    input->moveY = 0;
    seconds(1.0);
    const Vec3 atMark = player->position();
    EXPECT_NEAR(atMark.z, mark.z, 0.3f);
    EXPECT_NEAR(atMark.x, mark.x, 0.05f);
    EXPECT_NEAR(feetY(), 0.0f, 0.05f);

    // Run up and jump onto the crate.
    input->moveY = 1;
    ASSERT_TRUE(until([&] { return player->position().z >= 6.4f; }, 3.0));
    input->jumpPress = input->jumpHold = true;
    frames(1);
    input->jumpPress = input->jumpHold = false;
    ASSERT_TRUE(walker->jumping);
    ASSERT_TRUE(until([&] { return !walker->jumping && walker->grounded; }, 3.0));
    input->moveY = 0;
    seconds(0.5);
    const Vec3 onCrate = player->position();
    EXPECT_GT(onCrate.z, 8.5f);
    EXPECT_LT(onCrate.z, 12.0f);
    EXPECT_NEAR(feetY(), 0.8f, 0.06f) << "standing on the crate's top";
    EXPECT_FLOAT_EQ(fps->hitPoints, 100.0f);

    // Walk off the far side, crouch, and go on under the beam.
    input->moveY = 1;
    ASSERT_TRUE(until([&] { return player->position().z >= 13.0f && walker->grounded && feetY() < 0.1f; }, 4.0));
    input->crouchHold = true;
    frames(2);
    input->crouchHold = false;
    ASSERT_TRUE(walker->crouched);
    ASSERT_TRUE(until([&] { return player->position().z >= 16.0f; }, 8.0));
    input->moveY = 0;
    seconds(0.5);
    const Vec3 underBeam = player->position();
    EXPECT_GT(underBeam.z, 15.3f);
    EXPECT_LT(underBeam.z, 16.9f);
    EXPECT_TRUE(walker->crouched);
    EXPECT_FALSE(walker->roomToStand());
    EXPECT_LT(underBeam.y + walker->capsule->height * 0.5f, 1.6f) << "the capsule fits under the beam";
    EXPECT_NEAR(camera->position().y - underBeam.y, walker->crouchingCamHeight, 0.05f);
}

}  // namespace
}  // namespace sl::test
