#include "engine/fx/pool.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <unordered_map>

namespace sl {

namespace {

// Pools of the running scenes by template, so every weapon shares one pool per template.
struct PoolDirectory {
    std::unordered_map<const void*, Ref<ObjectPool>> byTemplate;
};

}  // namespace

void ObjectPool::describe(Describe<ObjectPool>& d) { d.SL_FIELD(prototype).SL_FIELD(capacity); }

void ObjectPool::awake() {
    if (capacity < 1) capacity = 1;
    pool_ = Pool(prototype, size_t(capacity), &object());
    pool_.prewarm(size_t(capacity));
    timers_.resize(size_t(capacity));
}

void ObjectPool::update() {
    const double now = engine().time().time;
    for (Timer& t : timers_) {
        if (t.until <= 0 || now < t.until) continue;
        t.until = 0;
        pool_.release(t.copy.get());
    }
}

void ObjectPool::onDestroy() {
    if (auto* dir = engine().service<PoolDirectory>())
        if (prototype.data) dir->byTemplate.erase(prototype.data.get());
}

Object* ObjectPool::take(Vec3 position, Quat rotation, float lifetime) {
    Object* o = pool_.spawn(position, rotation);
    if (!o) return nullptr;
    // The copy's timer (a recycled copy keeps its slot), else a free one.
    Timer* slot = nullptr;
    for (Timer& t : timers_) {
        if (t.copy == o) {
            slot = &t;
            break;
        }
        if (!slot && (t.until <= 0 || !t.copy)) slot = &t;
    }
    if (slot) {
        slot->copy = o;
        slot->until = lifetime > 0 ? engine().time().time + lifetime : 0;
    }
    return o;
}

void ObjectPool::release(Object* copy) {
    for (Timer& t : timers_)
        if (t.copy == copy) t.until = 0;
    pool_.release(copy);
}

ObjectPool* ObjectPool::forTemplate(Engine& engine, const TemplateRef& t, int capacity) {
    if (!t) return nullptr;
    auto* dir = engine.service<PoolDirectory>();
    if (!dir) {
        engine.setService(std::make_shared<PoolDirectory>());
        dir = engine.service<PoolDirectory>();
    }
    if (ObjectPool* p = dir->byTemplate[t.data.get()].get()) return p;
    Object* holder = engine.createDetached("Pool " + t.path);
    auto* pool = holder->addComponent<ObjectPool>();
    pool->prototype = t;
    pool->capacity = capacity;
    engine.activate(holder, engine.activeScene());
    dir->byTemplate[t.data.get()] = pool;
    return pool;
}

}  // namespace sl
