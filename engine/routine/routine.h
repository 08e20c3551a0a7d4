// Timed sequences as C++20 coroutines. A component starts one with startRoutine(); inside it
// waits with co_await wait(s) (game time), waitReal(s), nextFrame(), nextFixedStep(),
// endOfFrame(), or co_await on a child sequence. Sequences end when their object is destroyed.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace sl {

class Scheduler;

// Sequence frames come from here: freed frames are kept by size class and handed out again, so a
// component that starts the same sequence every few seconds allocates only the first time.
// Main-thread use only (like the scheduler), each thread keeping its own lists.
namespace routine_frames {
void* allocate(std::size_t size);
void release(void* frame, std::size_t size) noexcept;
std::size_t kept();  // frames resting in the lists (tests)
}  // namespace routine_frames

class Routine {
public:
    struct promise_type {
        static void* operator new(std::size_t size) { return routine_frames::allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { routine_frames::release(frame, size); }

        Scheduler* scheduler = nullptr;
        uint32_t task = 0;                     // index of the started sequence this frame belongs to
        std::coroutine_handle<> continuation;  // parent awaiting this child

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a child sequence runs it at once; the parent goes on when the child ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().scheduler = parent.promise().scheduler;
            child.promise().task = parent.promise().task;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() & noexcept { return {h_}; }
    ChildAwaiter operator co_await() && noexcept { return {h_}; }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, FixedStep, EndOfFrame };

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Game time: stands still while the time scale is 0.
inline WaitAwaiter wait(double seconds) { return {WaitKind::GameTime, seconds}; }
inline WaitAwaiter waitReal(double seconds) { return {WaitKind::RealTime, seconds}; }
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0}; }
inline WaitAwaiter nextFixedStep() { return {WaitKind::FixedStep, 0}; }
inline WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0}; }

}  // namespace sl
