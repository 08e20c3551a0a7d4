// [mission][perf] the shipped "MainGame" scene with every service a headless run has, idle and
// with the bot playing under the soldiers' fire, allocates nothing per frame once it has settled.
#include "engine/ads/ads.h"
#include "engine/anim/anim_system.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/content/content.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "game/enemies/NPCAttack.h"
#include "game/mission/GameLogic.h"
#include "game/player/Autopilot.h"
#include "game/player/FPSPlayer.h"
#include "game/register_game.h"

#include <gtest/gtest.h>

#include "tests/support/counting_allocator.h"

namespace sl {
namespace {

struct Case {
    const char* name;
    bool autopilot;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MissionAllocationTest : public ::testing::TestWithParam<Case> {};

TEST_P(MissionAllocationTest, SteadyStateFramesAllocateNothing) {
    if (!test::kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    registerEngineComponents();
    registerGameComponents();
    Store store;
    setStore(&store);
    store.setInt("levelSelected", 1);
    store.setInt("settingsDone8", 2000);      // the first-run defaults are in: they keep the time below
    store.setFloat("Level1Time", 100000.0f);  // the countdown never ends the run
    {
        Engine engine;
        // Simulated networks that fill: a network that never fills retries for ever, and its
        // retries are not the frame's work.
        ads::setAdsMode("sim");
        ASSERT_TRUE(installContent(engine, SL_ASSETS_DIR, false));
        ads::installAds(engine, true);
        installPhysics(engine);
        installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        installRenderer(engine, true);
        installAudio(engine, true);
        // As in a run of the game: the list of what played is a tool of the other tests.
        if (auto* silent = dynamic_cast<SilentAudioBackend*>(&Audio::of(engine).backend())) silent->setRecording(false);
        installAnim(engine);
        installUi(engine);
        if (GetParam().autopilot) Autopilot::install(engine);
        ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
        // The soldiers find and shoot the player; every hit still lands (flash, sound, readout),
        // but a death would end the mission and with it the steady state this measures.
        FPSPlayer* body = engine.findOfType<FPSPlayer>();
        ASSERT_NE(body, nullptr);
        body->invulnerable = true;
        // Intro, objective panel and the first steps; queues and lists reach their working size.
        engine.runFrames(60 * 10, 1.0 / 60);
        ASSERT_TRUE(GameLogic::instance);
        auto enemyShots = [&engine] {
            int n = 0;
            for (NPCAttack* gun : engine.findAllOfType<NPCAttack>()) n += gun->shotsTotal();
            return n;
        };
        const int shotsBefore = enemyShots();
        long total = 0, worst = 0, frames = 0;
        for (; frames < 300; ++frames) {
            test::AllocationCount count;
            engine.frame(1.0 / 60);
            total += count.value();
            worst = std::max(worst, count.value());
        }
        ASSERT_EQ(engine.activeScene().name(), "MainGame");
        EXPECT_EQ(total, 0) << "over " << frames << " frames; worst frame " << worst;
        // The fight is on: the soldiers fire at the player (sounds, tracers, hits, pain flashes).
        if (GetParam().autopilot) {
            EXPECT_GT(enemyShots(), shotsBefore);
        }
    }
    ads::setAdsMode("none");
    setStore(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Mission, MissionAllocationTest,
                         ::testing::Values(Case{"Idle", false}, Case{"Autopilot", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sl
