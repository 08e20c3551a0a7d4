// Runs the started sequences: wakes each at the point it waits for, and ends all sequences of a
// component when the component goes. Resuming allocates nothing once the queues have grown.
#pragma once

#include "engine/core/component.h"
#include "engine/routine/routine.h"

#include <vector>

namespace sl {

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void setClocks(const double* gameTime, const double* realTime) {
        gameTime_ = gameTime;
        realTime_ = realTime;
    }

    // Starts a sequence owned by `owner` and runs it to its first wait.
    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component& owner);
    bool running(RoutineId id) const;
    size_t activeCount() const { return active_; }

    // Called by the loop at its points in the frame.
    void beginFrame();
    void afterFixedStep();
    void afterUpdate();  // next-frame, game-time and real-time waits that are due
    void endOfFrame();
    void clear();

    // Called from awaiters.
    void suspend(Routine::Handle h, WaitKind kind, double seconds);

private:
    struct Task {
        Routine::Handle root;
        std::coroutine_handle<> waiting;
        const Component* owner = nullptr;
        uint32_t ownerPrev = 0, ownerNext = 0;  // the owner's other sequences (0: none)
        uint32_t generation = 1;
        WaitKind kind = WaitKind::None;
        double wakeAt = 0;
        bool alive = false;
        bool running = false;
        bool stopRequested = false;
    };
    struct Timed {
        double at;
        uint64_t seq;
        uint64_t frame;
        uint32_t task, generation;
        bool operator>(const Timed& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };
    struct Ref {
        uint32_t task, generation;
    };

    void resume(uint32_t index, uint32_t generation);
    void linkOwner(uint32_t index);
    void unlinkOwner(uint32_t index);
    void finish(uint32_t index);
    void drainList(std::vector<Ref>& list);
    void drainTimed(std::vector<Timed>& heap, double now);

    std::vector<Task> tasks_{Task{}};
    std::vector<uint32_t> free_;
    std::vector<Timed> gameHeap_, realHeap_;
    std::vector<Timed> deferred_;
    std::vector<Ref> nextFrame_, pendingFrame_, fixed_, endFrame_, scratch_;
    uint64_t frame_ = 1;
    const double* gameTime_ = nullptr;
    const double* realTime_ = nullptr;
    uint64_t seq_ = 0;
    size_t active_ = 0;
};

}  // namespace sl
