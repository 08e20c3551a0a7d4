// Events of the ad networks waiting for delivery between frames. An event tied to an ad object
// is dropped when that object has been destroyed in the meantime.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace sl::ads {

class EventQueue {
public:
    // `alive` empty: the event concerns the network itself and is always delivered.
    void post(std::function<void()> fn, std::weak_ptr<void> alive = {}, bool tied = false) {
        items_.push_back({std::move(fn), std::move(alive), tied});
    }
    void postFor(const std::shared_ptr<void>& token, std::function<void()> fn) { post(std::move(fn), token, true); }

    // Runs what was posted so far; events posted while delivering wait for the next call.
    void deliver() {
        auto batch = std::move(items_);
        items_.clear();
        for (auto& e : batch) {
            if (e.tied && e.alive.expired()) continue;
            e.fn();
        }
    }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

private:
    struct Item {
        std::function<void()> fn;
        std::weak_ptr<void> alive;
        bool tied = false;
    };
    std::vector<Item> items_;
};

// Calls a copy of a handler, so the handler may destroy the object that holds it.
template <class F, class... A>
void fire(const F& handler, A&&... args) {
    if (!handler) return;
    F copy = handler;
    copy(std::forward<A>(args)...);
}

}  // namespace sl::ads
