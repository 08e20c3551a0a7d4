/*
 * Hands out copies of a template from a limited number of slots and takes them back for reuse. A
 * slot is either in the in-use list, linked by index from oldest to newest, or listed in resting_;
 * spawn() moves it into the first, release() and releaseAll() into the second. Links are indices
 * into slots_, which only grows, while the object in a slot may die with its scene and is replaced
 * when the slot is next spawned.
 */
#include "engine/content/pool.h"

#include "engine/core/engine.h"

#include <algorithm>
#include <optional>

namespace sl {

Pool::Pool(TemplateRef t, size_t capacity, Object* parent)
    : template_(std::move(t)), parent_(parent), hasParent_(parent != nullptr), capacity_(capacity) {
    slots_.reserve(capacity);
    resting_.reserve(capacity);
}

size_t Pool::made() const {
    size_t n = 0;
    for (const Slot& s : slots_) n += s.object ? 1 : 0;
    return n;
}

Object* Pool::make(Vec3 position, Quat rotation) {
    Object* parent = parent_.get();
    if (hasParent_ && !parent) return nullptr;  // the parent went with its scene
    return sl::spawn(template_, position, rotation, parent);
}

// Appends slot i at the newest end. It must not be in the list already, or the links of its
// neighbours would be lost.
void Pool::link(uint32_t i) {
    Slot& s = slots_[i];
    s.inUse = true;
    s.prev = newest_;
    s.next = kNone;
    if (newest_ != kNone)
        slots_[newest_].next = i;
    else
        oldest_ = i;
    newest_ = i;
    ++inUse_;
}

void Pool::unlink(uint32_t i) {
    Slot& s = slots_[i];
    if (!s.inUse) return;
    if (s.prev != kNone)
        slots_[s.prev].next = s.next;
    else
        oldest_ = s.next;
    if (s.next != kNone)
        slots_[s.next].prev = s.prev;
    else
        newest_ = s.prev;
    s.prev = s.next = kNone;
    s.inUse = false;
    --inUse_;
}

void Pool::place(Object* o, Vec3 position, Quat rotation) {
    o->setPosition(position);
    o->setRotation(rotation);
}

Object* Pool::spawn(Vec3 position, Quat rotation) {
    if (!template_ || capacity_ == 0) return nullptr;
    uint32_t i = kNone;
    if (!resting_.empty()) {
        i = resting_.back();
        resting_.pop_back();
    } else if (slots_.size() < capacity_) {
        i = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    } else {
        // No slot is resting and no more may be added, so all are in use and oldest_ is a real
        // index. Deactivating first gives a recycled copy its onDisable() before the onEnable() of
        // the new use.
        i = oldest_;
        unlink(i);
        if (Object* o = slots_[i].object.get()) o->setActive(false);
    }
    Object* o = slots_[i].object.get();
    if (o) {
        place(o, position, rotation);
        o->setActive(true);
    } else {
        // New, or its copy went with the scene: make one in place.
        o = make(position, rotation);
        if (!o) {
            // The slot goes back to rest; otherwise it would be in neither list and lost to later
            // spawns.
            resting_.push_back(i);
            return nullptr;
        }
        slots_[i].object = o;
    }
    link(i);
    return o;
}

bool Pool::release(Object* o) {
    if (!o) return false;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.inUse || s.object.get() != o) continue;
        unlink(i);
        o->setActive(false);
        resting_.push_back(i);
        return true;
    }
    return false;
}

void Pool::releaseAll() {
    while (oldest_ != kNone) {
        uint32_t i = oldest_;
        unlink(i);
        if (Object* o = slots_[i].object.get()) o->setActive(false);
        resting_.push_back(i);
    }
}

void Pool::prewarm(size_t count) {
    if (!template_) return;
    count = std::min(count, capacity_);
    // Copies made ahead of use wake and go to rest at once; what their waking drew from the
    // run's random sequence (a burst's first spray) is given back, so a pool filled early
    // changes nothing that happens later.
    Engine* engine = Engine::currentOrNull();
    const std::optional<Random> sequence = engine ? std::optional<Random>(engine->random()) : std::nullopt;
    // Slots already made count, in use or resting: with 10 of them, prewarm(16) adds 6.
    while (slots_.size() < count) {
        Object* o = make(Vec3(0), identityQuat());
        if (!o) break;
        o->setActive(false);
        resting_.push_back(static_cast<uint32_t>(slots_.size()));
        slots_.push_back({o});
    }
    if (engine) engine->random() = *sequence;
}

}  // namespace sl
