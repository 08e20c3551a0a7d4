// Fixed-size pools of template copies for what a fight spawns often (bullet marks, shells,
// tracers, impact bursts). Copies are made once, up front; taking one shows it for a lifetime
// and then parks it again; when every copy is out the oldest is taken back. A long fight
// therefore neither allocates per use nor grows.
#pragma once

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

    int size() const { return int(entries_.size()); }
    int inUse() const;
    // Copies made since the pool was filled: a copy destroyed with the object it was attached
    // to is made again.
    int remade() const { return remade_; }

    // The active scene's pool for `t`, made on first use with `capacity` copies. Callers keep
    // the result (a Ref) rather than asking every time.
    static ObjectPool* forTemplate(Engine& engine, const TemplateRef& t, int capacity);

private:
    struct Entry {
        ObjectRef copy;
        double until = 0;      // game time to park at; 0 = parked or held until released
        uint64_t takenAt = 0;  // order of taking; 0 = parked
    };
    Object* make();
    void park(Entry& e);

    std::vector<Entry> entries_;
    uint64_t takes_ = 0;
    int remade_ = 0;
};

}  // namespace sl
