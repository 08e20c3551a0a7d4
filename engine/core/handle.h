// Generation-checked handles: a reference to an object or component that reads as empty once
// the target is gone, so game code can never follow a dangling pointer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sl {

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = empty
    explicit operator bool() const { return generation != 0; }
    bool operator==(const Handle&) const = default;
};

// Old handle to new, filled while a prototype is cloned: references inside the copied tree must
// point at the copy, references elsewhere stay as they are.
class HandleRemap {
public:
    virtual ~HandleRemap() = default;
    virtual Handle map(Handle h) const = 0;
};

// Process-wide table from handle to live pointer. Slots are reused with a new generation.
namespace handles {
Handle add(void* target);
void remove(Handle h);
void* get(Handle h);
size_t liveCount();
}  // namespace handles

}  // namespace sl
