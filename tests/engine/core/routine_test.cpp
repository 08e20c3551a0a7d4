// [core][routine] timed sequences: waits on each clock, children, copies side by side, ending.
#include "engine/core/engine.h"
#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace sl {
namespace {

// Starts coroutines on a component, advances the engine by fixed frame times and reads the
// component's log to see when each one resumed. A routine runs at once up to its first wait; after
// that the scheduler resumes it during a later frame. Tests pick the number of frames so that a
// wait falls just before or just after its due time, and use the scheduler's active count to check
// that nothing is left running.
class Seq : public Component {
    SL_COMPONENT(Seq)
public:
    std::vector<std::string> log;
    static void describe(Describe<Seq>& d) { d.op("Blink", &Seq::Blink); }

    // The tag is taken by value so that the coroutine frame owns it; a reference to the caller's
    // temporary would dangle after the wait.
    Routine waitGame(double s, std::string tag) {
        co_await wait(s);
        log.push_back(tag);
    }
    Routine waitRealTime(double s) {
        co_await waitReal(s);
        log.push_back("real");
    }
    Routine child() {
        log.push_back("child-in");
        co_await nextFrame();
        log.push_back("child-out");
    }
    Routine parent() {
        log.push_back("parent-in");
        co_await child();
        log.push_back("parent-out");
    }
    Routine fixedWaiter() {
        co_await nextFixedStep();
        log.push_back("fixed");
    }
    Routine Blink() {
        log.push_back("blink");
        co_await wait(1.0);
        log.push_back("blink-end");
    }
    Routine forever() {
        for (;;) co_await nextFrame();
    }
};

struct RoutineTest : ::testing::Test {
    Engine engine;
    // Built from the engine, so it must stay declared after it.
    Seq* seq = engine.createObject("S")->addComponent<Seq>();
    void frames(int n, double dt = 0.02) { engine.runFrames(n, dt); }
};

TEST_F(RoutineTest, GameTimeWaitWakesInTheFrameItIsDueAndNotEarlier) {
    seq->startRoutine(seq->waitGame(0.1, "due"));
    // Four frames make 0.08 s, still short of the 0.1 s wait.
    frames(4);
    EXPECT_TRUE(seq->log.empty());
    frames(1);  // 5 x 0.02 = 0.1 s
    EXPECT_EQ(seq->log, (std::vector<std::string>{"due"}));
}

TEST_F(RoutineTest, ZeroSecondWaitResumesNextFrame) {
    seq->startRoutine(seq->waitGame(0.0, "zero"));
    EXPECT_TRUE(seq->log.empty());
    frames(1);
    EXPECT_EQ(seq->log.size(), 1u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameWaitsButRealWaitsRunOn) {
    seq->startRoutine(seq->waitGame(0.05, "game"));
    seq->startRoutine(seq->waitRealTime(0.05));
    engine.time().timeScale = 0;
    frames(10);
    // Ten frames pass 0.2 s of real time but no game time, so only the real wait is over.
    EXPECT_EQ(seq->log, (std::vector<std::string>{"real"}));
    engine.time().timeScale = 1;
    // 3 x 0.02 = 0.06 s of game time covers the whole 0.05 s wait, none of which had elapsed
    // during the freeze.
    frames(3);
    EXPECT_EQ(seq->log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RoutineTest, AwaitingAChildRunsItAtOnceAndResumesTheParentWhenItEnds) {
    seq->startRoutine(seq->parent());
    EXPECT_EQ(seq->log, (std::vector<std::string>{"parent-in", "child-in"}));
    frames(1);
    EXPECT_EQ(seq->log, (std::vector<std::string>{"parent-in", "child-in", "child-out", "parent-out"}));
    EXPECT_EQ(engine.scheduler().activeCount(), 0u);
}

TEST_F(RoutineTest, FixedStepWaitFollowsPhysicsSteps) {
    seq->startRoutine(seq->fixedWaiter());
    engine.time().timeScale = 0;
    frames(3);
    EXPECT_TRUE(seq->log.empty());
    engine.time().timeScale = 1;
    frames(1);
    EXPECT_EQ(seq->log, (std::vector<std::string>{"fixed"}));
}

TEST_F(RoutineTest, CopiesOfOneSequenceRunSideBySideAndStartByName) {
    seq->object().send("Blink");
    frames(10);
    seq->object().send("Blink");
    frames(45);  // first ends at 1.0 s, second at 1.2 s
    // 55 frames are 1.1 s, between the two ends; the ten frames below reach 1.3 s.
    EXPECT_EQ(std::count(seq->log.begin(), seq->log.end(), "blink-end"), 1);
    frames(10);
    EXPECT_EQ(std::count(seq->log.begin(), seq->log.end(), "blink-end"), 2);
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsSequencesAndStopWorks) {
    RoutineId a = seq->startRoutine(seq->forever());
    seq->startRoutine(seq->parent());
    EXPECT_TRUE(engine.scheduler().running(a));
    seq->stopRoutine(a);
    EXPECT_FALSE(engine.scheduler().running(a));
    seq->startRoutine(seq->forever());
    seq->startRoutine(seq->waitGame(5, "never"));
    engine.destroy(&seq->object());
    // Destruction is deferred to the end of the step, so a frame has to pass before the count
    // drops. The three routines left were waiting on frames, on a child and on a timer.
    frames(1);
    EXPECT_EQ(engine.scheduler().activeCount(), 0u);
}

}  // namespace
}  // namespace sl
