// One number for the state of the world, so two runs with the same seed and input can be
// compared in a line (the run summary's "state_hash"): every active object's name, pose and
// active flag, and every number, flag and vector field of its enabled and disabled components
// (hit points, timers, counters), plus the game clock. Components that only decide a look
// (ClassInfo::lookOnly) are left out.
#pragma once

#include <cstdint>
#include <string_view>

namespace sl {

class Engine;

// FNV-1a over bytes, for folding more state (the store's contents) into the same hash.
struct StateHasher {
    uint64_t value = 1469598103934665603ull;
    void bytes(const void* p, size_t n);
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void add(std::string_view s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
};

void hashWorldState(const Engine& engine, StateHasher& h);

}  // namespace sl
