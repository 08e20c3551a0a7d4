/*
 * Drives coroutines from wait to wait and recycles the memory of their frames. Starting a sequence
 * gives it a slot in the task table and runs it at once; each wait then files the slot's index and
 * generation in a queue, and the loop's calls at fixed points of the frame drain those queues. A
 * slot's generation changes when its sequence ends, so queue entries and ids left over from it are
 * ignored rather than searched for and removed. Sequences can start or stop others while running,
 * so references into the table don't survive a resume or a destroy.
 */
#include "engine/routine/scheduler.h"

#include "engine/core/log.h"

#include <algorithm>
#include <functional>
#include <new>
#include <utility>

namespace sl {

namespace routine_frames {
namespace {
constexpr std::size_t kGrain = 64;    // frames are rounded up to this
constexpr std::size_t kClasses = 32;  // up to 2 KiB is kept; bigger frames go straight to the heap
constexpr std::size_t kKeepPerClass = 4096;

// The link is written into the resting frame itself; the smallest block, 64 bytes, has room for
// it.
struct FreeFrame {
    FreeFrame* next;
};
struct Lists {
    FreeFrame* head[kClasses] = {};
    std::size_t count[kClasses] = {};
    ~Lists() {
        for (FreeFrame*& h : head)
            while (h) ::operator delete(std::exchange(h, h->next));
    }
};
// One set per thread needs no lock; a frame joins the lists of the thread that releases it.
thread_local Lists t_lists;

// Sizes 1 to 64 give class 0, 65 to 128 class 1, and 2048 gives 31, the last one kept. Size 0
// wraps to a huge value and so goes to the heap.
std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
}  // namespace

void* allocate(std::size_t size) {
    const std::size_t c = classOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeFrame* f = t_lists.head[c]) {
        t_lists.head[c] = f->next;
        --t_lists.count[c];
        return f;
    }
    // Allocates the full class size, so the block can later serve any frame of that class: 200
    // bytes is class 3 and takes 256.
    return ::operator new((c + 1) * kGrain);
}

// The size must be the one passed to allocate(), as the class is worked out from it again.
void release(void* frame, std::size_t size) noexcept {
    const std::size_t c = classOf(size);
    if (c >= kClasses || t_lists.count[c] >= kKeepPerClass) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = t_lists.head[c];
    t_lists.head[c] = f;
    ++t_lists.count[c];
}

std::size_t kept() {
    std::size_t n = 0;
    for (std::size_t c : t_lists.count) n += c;
    return n;
}
}  // namespace routine_frames

// The scheduler pointer comes from start(), or from the parent when a child sequence is awaited.
void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    if (Scheduler* s = h.promise().scheduler) {
        s->suspend(h, kind, seconds);
    } else {
        log::error("a sequence waited without being started on a component; it will not resume");
    }
}

// Room for the sequences and waits of a busy level up front: starting or waiting never grows a
// list mid-fight.
Scheduler::Scheduler() {
    tasks_.reserve(1024);
    free_.reserve(1024);
    gameHeap_.reserve(1024);
    realHeap_.reserve(256);
    deferred_.reserve(256);
    for (auto* l : {&nextFrame_, &pendingFrame_, &fixed_, &endFrame_, &scratch_}) l->reserve(1024);
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    // Slot 0 is a placeholder, because index 0 means "none" in the owner links. The size is read
    // again on each pass, as destructors may add tasks.
    for (uint32_t i = 1; i < tasks_.size(); ++i)
        if (tasks_[i].alive) finish(i);
    gameHeap_.clear();
    realHeap_.clear();
    nextFrame_.clear();
    pendingFrame_.clear();
    fixed_.clear();
    endFrame_.clear();
}

// Takes the frame over from the Routine. An empty routine yields a default id. The sequence may
// already have ended when this returns, in which case running() is false for the id.
RoutineId Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(tasks_.size());
        tasks_.push_back({});
    }
    Task& t = tasks_[index];
    t.root = h;
    t.waiting = h;
    t.owner = &owner;
    linkOwner(index);
    t.alive = true;
    t.stopRequested = false;
    t.kind = WaitKind::None;
    h.promise().scheduler = this;
    h.promise().task = index;
    ++active_;
    // Copied before resuming: the sequence may end inside, which raises the generation, or grow
    // the table, which invalidates t.
    uint32_t gen = t.generation;
    resume(index, gen);
    return {index, gen};
}

bool Scheduler::running(RoutineId id) const {
    return id.index < tasks_.size() && tasks_[id.index].alive && tasks_[id.index].generation == id.generation &&
           !tasks_[id.index].stopRequested;
}

void Scheduler::stop(RoutineId id) {
    if (!running(id)) return;
    Task& t = tasks_[id.index];
    // A sequence that is executing cannot have its frame destroyed under it, so it is marked and
    // resume() finishes it once control returns.
    if (t.running)
        t.stopRequested = true;
    else
        finish(id.index);
}

// Inserts at the head of the owner's doubly linked list, whose links are table indices and so
// survive growth of the table.
void Scheduler::linkOwner(uint32_t index) {
    Task& t = tasks_[index];
    t.ownerPrev = 0;
    t.ownerNext = t.owner->routineHead_;
    if (t.ownerNext) tasks_[t.ownerNext].ownerPrev = index;
    t.owner->routineHead_ = index;
}

void Scheduler::unlinkOwner(uint32_t index) {
    Task& t = tasks_[index];
    if (!t.owner) return;
    if (t.ownerPrev)
        tasks_[t.ownerPrev].ownerNext = t.ownerNext;
    else
        t.owner->routineHead_ = t.ownerNext;
    if (t.ownerNext) tasks_[t.ownerNext].ownerPrev = t.ownerPrev;
    t.ownerPrev = t.ownerNext = 0;
}

void Scheduler::stopAll(const Component& owner) {
    // Walks only this owner's sequences. Ending one runs destructors that may start or stop
    // others, so the walk starts again from the head after each; the ones still running (on
    // the call stack right now) are only marked, and are few.
    uint32_t i = owner.routineHead_;
    while (i) {
        Task& t = tasks_[i];
        if (t.running) {
            t.stopRequested = true;
            i = t.ownerNext;
            continue;
        }
        finish(i);
        i = owner.routineHead_;
        while (i && tasks_[i].stopRequested && tasks_[i].running) i = tasks_[i].ownerNext;
    }
}

void Scheduler::finish(uint32_t index) {
    Task& t = tasks_[index];
    Routine::Handle root = t.root;
    unlinkOwner(index);
    t.root = {};
    t.waiting = {};
    t.owner = nullptr;
    t.alive = false;
    t.kind = WaitKind::None;
    // Makes old ids and queue entries stale. Generation 0 is skipped on wraparound.
    if (++t.generation == 0) t.generation = 1;
    free_.push_back(index);
    --active_;
    if (root) root.destroy();  // after the slot is freed: destructors may start or stop sequences
}

// h may be a nested child, which carries its root's task index. Storing it as the waiting handle
// lets resume() continue the innermost sequence directly.
void Scheduler::suspend(Routine::Handle h, WaitKind kind, double seconds) {
    uint32_t index = h.promise().task;
    Task& t = tasks_[index];
    t.waiting = h;
    t.kind = kind;
    switch (kind) {
        case WaitKind::GameTime:
            // With the clock at 12.0, wait(0.5) is due at 12.5. std::greater puts the earliest
            // wait in front, and seq_ wakes equal times in the order they were made.
            gameHeap_.push_back({(gameTime_ ? *gameTime_ : 0.0) + seconds, ++seq_, frame_, index, t.generation});
            std::push_heap(gameHeap_.begin(), gameHeap_.end(), std::greater<>{});
            break;
        case WaitKind::RealTime:
            realHeap_.push_back({(realTime_ ? *realTime_ : 0.0) + seconds, ++seq_, frame_, index, t.generation});
            std::push_heap(realHeap_.begin(), realHeap_.end(), std::greater<>{});
            break;
        case WaitKind::NextFrame:
            nextFrame_.push_back({index, t.generation});
            break;
        case WaitKind::FixedStep:
            fixed_.push_back({index, t.generation});
            break;
        case WaitKind::EndOfFrame:
            endFrame_.push_back({index, t.generation});
            break;
        case WaitKind::None:
            break;
    }
}

void Scheduler::resume(uint32_t index, uint32_t generation) {
    {
        Task& t = tasks_[index];
        if (!t.alive || t.generation != generation || t.stopRequested) return;
        t.kind = WaitKind::None;
        t.running = true;
        std::coroutine_handle<> w = std::exchange(t.waiting, {});
        w.resume();
    }
    Task& t = tasks_[index];  // the table may have grown while the sequence ran
    t.running = false;
    // Tests the root, not the handle resumed: a child that ends merely hands control back to its
    // parent.
    if (t.alive && (t.stopRequested || t.root.done())) finish(index);
}

void Scheduler::beginFrame() {
    ++frame_;
    // Waits made from here on collect in the other list until the next call. afterUpdate() must
    // empty pendingFrame_ in between, or its entries swap back and wake late.
    std::swap(pendingFrame_, nextFrame_);
}

void Scheduler::drainList(std::vector<Ref>& list) {
    scratch_.clear();
    // Swapping first sends waits made during the loop to the emptied list, for the next drain; a
    // sequence looping on nextFixedStep() would otherwise keep this one going.
    std::swap(scratch_, list);
    for (const Ref& r : scratch_) resume(r.task, r.generation);
    scratch_.clear();
}

void Scheduler::drainTimed(std::vector<Timed>& heap, double now) {
    // Waits begun in this frame wake in a later one, even a wait of 0 s.
    deferred_.clear();
    while (!heap.empty() && heap.front().at <= now) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>{});
        Timed t = heap.back();
        heap.pop_back();
        // In frame 7 a wait(0) made in frame 7 is due but set aside; frame 8 resumes it. It goes
        // back after the loop, since pushing it here would bring it straight to the front again.
        if (t.frame >= frame_) {
            deferred_.push_back(t);
            continue;
        }
        resume(t.task, t.generation);
    }
    for (const Timed& t : deferred_) {
        heap.push_back(t);
        std::push_heap(heap.begin(), heap.end(), std::greater<>{});
    }
}

void Scheduler::afterFixedStep() { drainList(fixed_); }

void Scheduler::afterUpdate() {
    drainList(pendingFrame_);
    drainTimed(gameHeap_, gameTime_ ? *gameTime_ : 0.0);
    drainTimed(realHeap_, realTime_ ? *realTime_ : 0.0);
}

void Scheduler::endOfFrame() { drainList(endFrame_); }

}  // namespace sl
