/*
 * Hands out ready-made copies of a template, so that normal use builds no new objects. awake fills
 * the entries, take activates one and stamps it, and update or release parks it again as an
 * inactive child of the pool. In each entry takenAt is 0 while parked and otherwise gives the
 * order of taking. forTemplate keeps one pool per template in a directory held as an engine
 * service, and onDestroy removes the pool from it.
 */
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
    entries_.reserve(size_t(capacity));
    for (int i = 0; i < capacity && prototype; ++i) {
        Object* o = make();
        if (!o) break;
        entries_.push_back({o, 0, 0});
    }
}

Object* ObjectPool::make() {
    Object* o = spawn(prototype, object().position(), object().rotation(), &object());
    if (o) o->setActive(false);
    return o;
}

void ObjectPool::park(Entry& e) {
    e.until = 0;
    e.takenAt = 0;
    Object* o = e.copy.get();
    if (!o) return;
    o->setActive(false);
    if (o->parent() != &object()) o->setParent(&object(), false);
}

void ObjectPool::update() {
    const double now = engine().time().time;
    for (Entry& e : entries_)
        if (e.takenAt != 0 && e.until > 0 && now >= e.until) park(e);
}

void ObjectPool::onDestroy() {
    // Drops the directory entry with the pool, so a later forTemplate call makes a new one.
    if (auto* dir = engine().service<PoolDirectory>())
        if (prototype.data) dir->byTemplate.erase(prototype.data.get());
}

Object* ObjectPool::take(Vec3 position, Quat rotation, float lifetime) {
    Entry* pick = nullptr;
    for (Entry& e : entries_) {
        // A parked entry ends the search, and so does one whose copy was destroyed, since it can
        // be rebuilt without disturbing a copy in use.
        if (e.takenAt == 0 || !e.copy) {
            pick = &e;
            break;
        }
        if (!pick || e.takenAt < pick->takenAt) pick = &e;
    }
    if (!pick) return nullptr;
    if (!pick->copy) {
        pick->copy = make();
        ++remade_;
        if (!pick->copy) return nullptr;
    }
    Object* o = pick->copy.get();
    if (pick->takenAt != 0) o->setActive(false);  // taken back: its components start afresh
    if (o->parent() != &object()) o->setParent(&object(), false);
    o->setPositionAndRotation(position, rotation);
    // The count is raised first, so the first take stamps 1 and 0 stays free to mean parked.
    pick->takenAt = ++takes_;
    pick->until = lifetime > 0 ? engine().time().time + lifetime : 0;
    o->setActive(true);
    return o;
}

void ObjectPool::release(Object* copy) {
    for (Entry& e : entries_)
        if (e.copy == copy) park(e);
}

int ObjectPool::inUse() const {
    int n = 0;
    for (const Entry& e : entries_) n += e.takenAt != 0 ? 1 : 0;
    return n;
}

ObjectPool* ObjectPool::forTemplate(Engine& engine, const TemplateRef& t, int capacity) {
    if (!t) return nullptr;
    auto* dir = engine.service<PoolDirectory>();
    if (!dir) {
        engine.setService(std::make_shared<PoolDirectory>());
        dir = engine.service<PoolDirectory>();
    }
    if (ObjectPool* p = dir->byTemplate[t.data.get()].get()) return p;
    // awake reads prototype and capacity, so both are set before the holder is activated. A pool
    // found above keeps its own capacity, whatever this call asks for.
    Object* holder = engine.createDetached("Pool " + t.path);
    auto* pool = holder->addComponent<ObjectPool>();
    pool->prototype = t;
    pool->capacity = capacity;
    engine.activate(holder, engine.activeScene());
    dir->byTemplate[t.data.get()] = pool;
    return pool;
}

}  // namespace sl
