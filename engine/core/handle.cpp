#include "engine/core/handle.h"

#include <vector>

namespace sl::handles {
namespace {

struct Slot {
    void* target = nullptr;
    uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots;  // slot 0 is never handed out (made with the first handle)
    std::vector<uint32_t> freeList;
    size_t live = 0;
};

#if defined(__cpp_lib_constexpr_vector)
// Constant-initialised: every handle look-up reads it directly, with no first-use guard, and
// it is there before any other static and gone after them all.
constinit Table gTable;

Table& table() { return gTable; }
#else
// A standard library whose vector cannot be made at compile time (the browser build's) gets
// the first-use static instead, so statics made before this file's still find the table.
Table& table() {
    static Table t;
    return t;
}
#endif

}  // namespace

Handle add(void* target) {
    Table& t = table();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        if (t.slots.empty()) t.slots.push_back({});
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].target = target;
    ++t.live;
    return {index, t.slots[index].generation};
}

void remove(Handle h) {
    Table& t = table();
    if (!h || h.index >= t.slots.size() || t.slots[h.index].generation != h.generation) return;
    Slot& s = t.slots[h.index];
    s.target = nullptr;
    if (++s.generation == 0) s.generation = 1;
    t.freeList.push_back(h.index);
    --t.live;
}

void* get(Handle h) {
    Table& t = table();
    if (!h || h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.target : nullptr;
}

size_t liveCount() { return table().live; }

}  // namespace sl::handles
