// Timed, shared pools for what a fight spawns often (bullet marks, shells, tracers, impact
// bursts): the scene's one pool per template, filled up front, whose copies park themselves
// again after the lifetime they were taken for. The copies themselves are kept and recycled by
// the engine's Pool (oldest first when all are out), so a long fight neither allocates per use
// nor grows.
#pragma once

#include "engine/content/pool.h"
#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace sl {

class Engine;

class ObjectPool final : public Component {
    SL_COMPONENT(ObjectPool)
public:
    TemplateRef prototype;
    int capacity = 16;

    static void describe(Describe<ObjectPool>& d);
    void awake() override;
    void update() override;
    void onDestroy() override;

    // A parked (or, when none is, the oldest) copy, placed, active, and parked again after
    // `lifetime` seconds of game time (0 or less: until release()). Null only when the template
    // cannot be built.
    Object* take(Vec3 position, Quat rotation, float lifetime);
    // Parks a copy at once (ignored for objects the pool does not hold).
    void release(Object* copy);

    int size() const { return int(pool_.capacity()); }
    int inUse() const { return int(pool_.inUse()); }
    // Copies alive, in use or parked (a copy destroyed with what it was attached to is made
    // again on the next take).
    int made() const { return int(pool_.made()); }

    // The active scene's pool for `t`, made on first use with `capacity` copies. Callers keep
    // the result (a Ref) rather than asking every time.
    static ObjectPool* forTemplate(Engine& engine, const TemplateRef& t, int capacity);

private:
    struct Timer {
        ObjectRef copy;
        double until = 0;  // game time to park at; 0 = none
    };
    Pool pool_;
    std::vector<Timer> timers_;  // one per copy taken, capacity-sized
};

}  // namespace sl
