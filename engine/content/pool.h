// A pool of copies of one template, for what a fight spawns by the hundred (shots, marks, shells,
// flashes). Copies are made once and kept: release() deactivates one and the next spawn() places
// and reactivates it, so a spawn from the pool creates nothing and allocates nothing.
//
//   Pool marks(markTemplate, 64);   // at most 64 copies in the scene
//   marks.prewarm(16);              // at load time, so the first shots clone nothing either
//   Object* m = marks.spawn(hit.point, lookRotation(hit.normal));
//   ...
//   marks.release(m);               // or let a later spawn recycle it
//
// When every copy is in use, spawn() takes the oldest one in use (an old bullet mark vanishes
// for a new one). A reused copy gets onDisable() then onEnable() but never a second awake() or
// start(): components that keep per-use state reset it in onEnable(). The copies belong to the
// scene they were spawned in and go when it unloads (or when their parent goes); the pool notices
// and makes new ones. Main thread only, like the rest of the object model.
#pragma once

#include "engine/content/template_ref.h"
#include "engine/core/ref.h"

#include <cstdint>
#include <vector>

namespace sl {

class Pool {
public:
    Pool() = default;
    // Copies go under `parent` (null: roots of the active scene).
    Pool(TemplateRef t, size_t capacity, Object* parent = nullptr);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    Pool(Pool&&) = default;
    Pool& operator=(Pool&&) = default;

    // A copy placed at the world pose and active; null when the template is empty or bad.
    Object* spawn(Vec3 position, Quat rotation);
    // Deactivates a copy this pool handed out and keeps it for the next spawn; false otherwise.
    bool release(Object* o);
    void releaseAll();
    // Makes copies up to `count` (at most the capacity) and leaves them resting.
    void prewarm(size_t count);

    const TemplateRef& templateRef() const { return template_; }
    size_t capacity() const { return capacity_; }
    size_t inUse() const { return inUse_; }
    // Copies made and still alive, in use or resting.
    size_t made() const;

private:
    static constexpr uint32_t kNone = ~0u;
    struct Slot {
        ObjectRef object;
        uint32_t prev = kNone, next = kNone;  // the in-use list, oldest first
        bool inUse = false;
    };
    Object* make(Vec3 position, Quat rotation);
    void link(uint32_t i);
    void unlink(uint32_t i);
    void place(Object* o, Vec3 position, Quat rotation);

    TemplateRef template_;
    ObjectRef parent_;
    bool hasParent_ = false;
    std::vector<Slot> slots_;
    std::vector<uint32_t> resting_;
    uint32_t oldest_ = kNone, newest_ = kNone;
    size_t capacity_ = 0;
    size_t inUse_ = 0;
};

}  // namespace sl
