/*
 * Runs the life of a game world: creating objects, waking and ticking their components, tearing
 * them down and swapping scenes. An object is built detached, becomes live when activated into a
 * scene, and its components then sit in tick lists that each frame walks in a fixed order.
 * Destruction mostly goes through queues: callbacks run first, and memory is released at the end
 * of the frame, so pointers held during a pass stay usable. Scene switches wait for that same
 * point, after the queues are flushed and the lists packed. Name and tag lookups use hash indexes
 * and fall back to walking the scenes when several active objects match.
 */
#include "engine/core/engine.h"

#include "engine/core/log.h"
#include "engine/routine/scheduler.h"

#include <algorithm>

namespace sl {
namespace {
// The engine whose code is running. With several engines alive, frame() and switchSceneNow() set
// it on entry and put the earlier one back on exit.
Engine* g_current = nullptr;
}

// Dereferences without a check, so an engine must exist; currentOrNull() serves callers that may
// run without one.
Engine& Engine::current() { return *g_current; }
Engine* Engine::currentOrNull() { return g_current; }

Engine::Engine() : scheduler_(std::make_unique<Scheduler>()), active_(std::make_unique<Scene>()) {
    // Remembered so that the destructor can hand the role back to the engine that was current
    // before this one.
    previous_ = g_current;
    g_current = this;
    persistent_.name_ = "Persistent";
    persistent_.persistent_ = true;
    // The scheduler gets the addresses of the clocks, not their values, so it sees each change
    // frame() makes to them.
    scheduler_->setClocks(&time_.time, &time_.realTime);
    // Room for a fight's worth of live components, so waking pooled copies never grows a list.
    for (auto& l : lists_) l.reserve(4096);
}

Engine::~Engine() {
    Engine* prev = g_current;
    // Teardown callbacks that ask for the current engine must reach this one, even if another is
    // current now.
    g_current = this;
    unloadScene(*active_);
    unloadScene(persistent_);
    // Both scenes are unloaded before this flush, and services go last, so onDestroy() callbacks
    // still run with the scheduler and services present.
    flushDestroyed();
    scheduler_->clear();
    objects_.clear();
    services_.clear();
    // If this engine was current, the one before it takes over; otherwise whichever was current
    // stays so.
    g_current = previous_ == this ? nullptr : (prev == this ? previous_ : prev);
}

// ---------------------------------------------------------------- objects

Object* Engine::createDetached(std::string name) {
    auto o = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    o->poolIndex_ = objects_.size();
    Object* raw = o.get();
    objects_.push_back(std::move(o));
    index(raw);
    return raw;
}

namespace {
// Objects with this tag are kept out of byTag_, so a lookup for it has to walk the scenes.
constexpr std::string_view kUntagged = "Untagged";

// Appends the object to the key's bucket and stores its position in `slot`, which lets unindex()
// remove it without scanning. A bucket stays in the map after its last object leaves, so a lookup
// may find an empty one.
void indexAdd(std::unordered_map<std::string, std::vector<Object*>, StringHash, std::equal_to<>>& idx,
              const std::string& key, Object* o, uint32_t& slot) {
    auto it = idx.find(key);
    if (it == idx.end()) it = idx.emplace(key, std::vector<Object*>{}).first;
    slot = static_cast<uint32_t>(it->second.size());
    it->second.push_back(o);
}
}  // namespace

void Engine::index(Object* o) {
    indexAdd(byName_, o->name_, o, o->nameSlot_);
    if (o->tag_ != kUntagged) indexAdd(byTag_, o->tag_, o, o->tagSlot_);
}

// Must run while name_ and tag_ still hold the values they were indexed under, since they are the
// keys used to find the bucket. The last entry fills the gap: dropping A from [A, B, C] gives [C,
// B] and sets C's slot to 0. Bucket order is therefore not creation order.
void Engine::unindex(Object* o) {
    auto drop = [o](Index& idx, const std::string& key, uint32_t& slot, uint32_t Object::*slotOf) {
        if (slot == ~0u) return;
        auto it = idx.find(key);
        if (it != idx.end() && slot < it->second.size() && it->second[slot] == o) {
            auto& v = it->second;
            v[slot] = v.back();
            v[slot]->*slotOf = slot;
            v.pop_back();
        }
        // ~0u means "not indexed", which makes a second call harmless.
        slot = ~0u;
    };
    drop(byName_, o->name_, o->nameSlot_, &Object::nameSlot_);
    drop(byTag_, o->tag_, o->tagSlot_, &Object::tagSlot_);
}

Object* Engine::createObject(std::string name) {
    Object* o = createDetached(std::move(name));
    activate(o, *active_);
    return o;
}

// Does nothing for an object already in a scene. Only a parentless object joins the scene's root
// list; a child is reached through its parent.
void Engine::activate(Object* root, Scene& scene) {
    if (!root || root->inScene_) return;
    if (!root->parent_) {
        root->scene_ = &scene;
        scene.roots_.push_back(root);
    }
    std::vector<Object*> all;
    collect(root, all);
    // The whole subtree is marked before anything is refreshed, so a callback that adds a
    // component to a sibling or child finds that object already in the scene.
    for (Object* o : all) o->inScene_ = true;
    // A root has no parent to inherit from, so it is treated as if under an active one.
    root->refreshActive(root->parent_ ? root->parent_->activeInHierarchy_ : true);
}

void Engine::collect(Object* o, std::vector<Object*>& out) {
    out.push_back(o);
    for (Object* c : o->children_) collect(c, out);
}

void Engine::wake(Object* o) {
    // Components added by an awake() are woken by componentAdded; index rather than iterate.
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (c.destroyed_ || !o->activeInHierarchy_) break;
        if (!c.awoken_) {
            c.awoken_ = true;
            c.awake();
            // awake() may have destroyed or deactivated its own object; the remaining components
            // then must not wake.
            if (o->destroyed_ || !o->activeInHierarchy_) return;
        }
        // Tested after awake(), which may have disabled the component or already made it live.
        if (c.enabled_ && !c.live_ && !c.destroyed_) setLive(c, true);
    }
}

// On an object that is detached or inactive the component stays asleep, and wake() picks it up
// later. Otherwise it wakes right here, and the conditions are read again afterwards because
// awake() can change them.
void Engine::componentAdded(Component& c) {
    Object& o = c.object();
    if (!o.inScene_ || !o.activeInHierarchy_) return;
    c.awoken_ = true;
    c.awake();
    if (c.enabled_ && !c.live_ && !c.destroyed_ && o.activeInHierarchy_) setLive(c, true);
}

// A component that has not woken yet needs nothing here: wake() reads enabled_ when its turn
// comes.
void Engine::componentEnabledChanged(Component& c) {
    Object& o = c.object();
    if (!o.inScene_ || !o.activeInHierarchy_ || !c.awoken_) return;
    if (c.enabled_ != c.live_) setLive(c, c.enabled_);
}

void Engine::setLive(Component& c, bool on) {
    if (c.live_ == on || (on && c.destroyed_)) return;
    // Set before the callbacks, so an onEnable() that disables its own component is seen as a real
    // change and not dropped by the check above.
    c.live_ = on;
    const ClassInfo& info = *c.info_;
    if (on) {
        if (info.ticksFixed) listAdd(FixedList, c);
        if (info.ticksUpdate) listAdd(UpdateList, c);
        if (info.ticksLate) listAdd(LateList, c);
        if (info.drawsOverlay) listAdd(OverlayList, c);
        // Queued by handle because the component may be gone before runStarts() gets to it. Being
        // toggled off and on first queues it twice; started_ filters the second entry.
        if (!c.started_) pendingStart_.push_back(c.handle_);
        c.onEnable();
    } else {
        for (int l = 0; l < ListCount; ++l) listRemove(static_cast<TickList>(l), c);
        c.onDisable();
    }
}

void Engine::listAdd(TickList l, Component& c) {
    if (c.tickSlot_[l] != ~0u) return;
    c.tickSlot_[l] = static_cast<uint32_t>(lists_[l].size());
    lists_[l].push_back(&c);
}

// Leaves a null hole instead of erasing, because tick() may be walking this list by index.
// compactLists() closes the holes later.
void Engine::listRemove(TickList l, Component& c) {
    uint32_t slot = c.tickSlot_[l];
    if (slot == ~0u) return;
    lists_[l][slot] = nullptr;
    c.tickSlot_[l] = ~0u;
    listDirty_[l] = true;
}

// Packs the live entries forward in their existing order and rewrites their slots: [A, null, C]
// becomes [A, C], with C's slot going from 2 to 1. Must not run during a tick pass, whose index
// would then skip entries.
void Engine::compactLists() {
    for (int l = 0; l < ListCount; ++l) {
        if (!listDirty_[l]) continue;
        auto& v = lists_[l];
        size_t w = 0;
        for (size_t r = 0; r < v.size(); ++r)
            if (v[r]) {
                v[w] = v[r];
                v[w]->tickSlot_[l] = static_cast<uint32_t>(w);
                ++w;
            }
        v.resize(w);
        listDirty_[l] = false;
    }
}

void Engine::runStarts() {
    while (!pendingStart_.empty()) {
        // The batch is swapped out so that a start() which enables more components adds to
        // pendingStart_ and not to the list being walked. The outer loop repeats until no new ones
        // appear.
        std::swap(startScratch_, pendingStart_);
        pendingStart_.clear();
        for (Handle h : startScratch_) {
            auto* c = static_cast<Component*>(handles::get(h));
            // A component disabled before its start is skipped with started_ still false, so
            // enabling it again queues it again.
            if (!c || c->started_ || !c->live_ || c->destroyed_) continue;
            c->started_ = true;
            c->start();
        }
        startScratch_.clear();
    }
}

// Indexes and rereads the size on each turn, since a callback may append to the list. An appended
// component that has already started runs in this same pass; one that has not waits for
// runStarts().
void Engine::tick(TickList l, void (Component::*fn)()) {
    auto& v = lists_[l];
    for (size_t i = 0; i < v.size(); ++i) {
        Component* c = v[i];
        if (c && c->started_) (c->*fn)();
    }
}

void Engine::forEachOverlay(const std::function<void(Component&)>& fn) {
    auto& v = lists_[OverlayList];
    for (size_t i = 0; i < v.size(); ++i)
        if (Component* c = v[i]; c && c->started_) fn(*c);
}

// Only queues the object; it stays fully alive until flushDestroyed(). The flag keeps repeated
// calls from queuing it twice.
void Engine::destroy(Object* obj) {
    if (!obj || obj->destroyed_ || obj->pendingDestroy_) return;
    obj->pendingDestroy_ = true;
    pendingDestroy_.push_back(obj->handle());
}

// The same component may be queued more than once; after the first teardown its handle no longer
// resolves and the flush skips the rest.
void Engine::destroy(Component* comp) {
    if (!comp || comp->destroyed_) return;
    pendingComponentDestroy_.push_back(comp->handle());
}

// Measured on the scaled clock, so the delay stretches with slow motion and stands still at a time
// scale of zero.
void Engine::destroyAfter(Object* obj, double seconds) {
    if (obj) timedDestroy_.push_back({time_.time + seconds, ObjectRef(obj)});
}

// Runs the callbacks and detaches the object now, but leaves its memory to the next flush, so
// pointers to it remain valid until then.
void Engine::destroyImmediate(Object* obj) {
    if (!obj || obj->destroyed_) return;
    teardown(obj);
    graveyard_.push_back(obj);
}

void Engine::teardownComponent(Component& c) {
    if (c.destroyed_) return;
    // onDisable() has to come before destroyed_ is set, and onDestroy() after it. A component that
    // never woke gets neither. The handle goes last, so it still resolves inside both callbacks.
    if (c.live_) setLive(c, false);
    c.destroyed_ = true;
    if (c.awoken_) c.onDestroy();
    c.stopAllRoutines();
    for (int l = 0; l < ListCount; ++l) listRemove(static_cast<TickList>(l), c);
    handles::remove(c.handle_);
}

void Engine::teardownTree(Object* o) {
    if (o->destroyed_) return;
    o->destroyed_ = true;
    for (auto& c : o->components_) teardownComponent(*c);
    // Children are copied onto a stack shared by all recursion levels, so callbacks may change
    // children_ during the walk. Each level uses only [base, end) and trims back to base; it goes
    // by index because deeper levels can reallocate the vector.
    const size_t base = walkStack_.size();
    walkStack_.insert(walkStack_.end(), o->children_.begin(), o->children_.end());
    const size_t end = walkStack_.size();
    for (size_t i = base; i < end; ++i) teardownTree(walkStack_[i]);
    walkStack_.resize(base);
    handles::remove(o->handle_);
}

void Engine::teardown(Object* o) {
    if (o->destroyed_) return;
    // Disable the whole subtree first, then destroy: onDisable sees a world still intact.
    if (o->activeInHierarchy_) {
        o->activeSelf_ = false;
        o->refreshActive(false);
    }
    teardownTree(o);
    // Only the top of the subtree is unlinked. Its descendants stay in children_, which is how
    // flushDestroyed() later collects them for freeing.
    if (o->parent_) {
        auto& sib = o->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        o->parent_ = nullptr;
    } else if (o->scene_) {
        auto& roots = o->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), o), roots.end());
        o->scene_ = nullptr;
    }
}

// Swaps the object with the last in the pool and pops it: freeing index 1 of 5 moves the object at
// index 4 into place 1 and updates its poolIndex_. Pool order therefore means nothing.
void Engine::freeObject(Object* o) {
    unindex(o);
    size_t i = o->poolIndex_;
    if (i < objects_.size() && objects_[i].get() == o) {
        std::swap(objects_[i], objects_.back());
        objects_[i]->poolIndex_ = i;
        objects_.pop_back();
    }
}

void Engine::flushDestroyed() {
    // Callbacks run by the flush can queue further destruction, so it repeats until all three
    // queues are empty. Each queue is moved to a local first, so additions go to the next round.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty() || !graveyard_.empty()) {
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (Handle h : comps) {
            auto* c = static_cast<Component*>(handles::get(h));
            if (!c || c->destroyed_) continue;
            Object& o = c->object();
            teardownComponent(*c);
            auto& v = o.components_;
            // Erasing the owning pointer frees the component, so this must follow its teardown.
            v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
        }
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (Handle h : objs) {
            auto* o = static_cast<Object*>(handles::get(h));
            if (!o || o->destroyed_) continue;
            teardown(o);
            graveyard_.push_back(o);
        }
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        for (Object* o : dead) {
            std::vector<Object*> all;
            collect(o, all);
            for (Object* x : all) freeObject(x);
        }
    }
}

// Scenes list only roots, so the whole tree that holds the object moves, not the object alone.
void Engine::keepAcrossScenes(Object* obj) {
    if (!obj || obj->destroyed_) return;
    Object* r = obj->root();
    if (r->scene_ == &persistent_) return;
    if (r->scene_) {
        auto& roots = r->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), r), roots.end());
    }
    r->scene_ = &persistent_;
    persistent_.roots_.push_back(r);
}

// Returns a copy, so callers may run code that adds or removes roots while they loop.
std::vector<Object*> Engine::allRoots() const {
    std::vector<Object*> out = active_->roots_;
    out.insert(out.end(), persistent_.roots_.begin(), persistent_.roots_.end());
    return out;
}

// Visits the active scene before the persistent one and stops as soon as `f` returns true. It
// walks the lists themselves, so `f` must not add or remove roots.
template <class F>
bool Engine::forEachRoot(F&& f) const {
    for (Object* r : active_->roots_)
        if (f(r)) return true;
    for (Object* r : persistent_.roots_)
        if (f(r)) return true;
    return false;
}

// Depth first, parent before children. An inactive object hides its whole subtree, so the result
// is the first active match in scene order.
static Object* findByName(Object* o, std::string_view name) {
    if (o->destroyed() || !o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (Object* c : o->children())
        if (Object* f = findByName(c, name)) return f;
    return nullptr;
}

static Object* findByTag(Object* o, std::string_view tag) {
    if (o->destroyed() || !o->activeInHierarchy()) return nullptr;
    if (o->tag() == tag) return o;
    for (Object* c : o->children())
        if (Object* f = findByTag(c, tag)) return f;
    return nullptr;
}

Object* Engine::walkFind(std::string_view name) const {
    Object* found = nullptr;
    forEachRoot([&](Object* r) { return (found = findByName(r, name)) != nullptr; });
    return found;
}

Object* Engine::walkFindTag(std::string_view tag) const {
    Object* found = nullptr;
    forEachRoot([&](Object* r) { return (found = findByTag(r, tag)) != nullptr; });
    return found;
}

// The one active candidate, or null; several active ones are ordered by a walk of the scenes
// (the first in scene order wins), which only content with duplicate names pays for.
static Object* soleActive(const std::vector<Object*>& candidates, bool& several) {
    Object* one = nullptr;
    several = false;
    for (Object* o : candidates) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        if (one) {
            several = true;
            return nullptr;
        }
        one = o;
    }
    return one;
}

// A plain name matches at any depth through the index, whereas a path must begin at a root:
// "Level/Door/Handle" looks for a root named "Level" and asks it for "Door/Handle". If that root
// lacks an active match, later roots of the same name are tried.
Object* Engine::find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        auto it = byName_.find(nameOrPath);
        if (it == byName_.end()) return nullptr;
        bool several = false;
        Object* one = soleActive(it->second, several);
        return several ? walkFind(nameOrPath) : one;
    }
    Object* found = nullptr;
    forEachRoot([&](Object* r) {
        if (r->name() != nameOrPath.substr(0, slash) || !r->activeInHierarchy()) return false;
        Object* f = r->findChild(nameOrPath.substr(slash + 1));
        if (f && f->activeInHierarchy()) found = f;
        return found != nullptr;
    });
    return found;
}

static void byTag(Object* o, std::string_view tag, std::vector<Object*>& out) {
    if (o->destroyed() || !o->activeInHierarchy()) return;
    if (o->tag() == tag) out.push_back(o);
    for (Object* c : o->children()) byTag(c, tag, out);
}

Object* Engine::findWithTag(std::string_view tag) const {
    if (tag == kUntagged) return walkFindTag(tag);
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    bool several = false;
    Object* one = soleActive(it->second, several);
    return several ? walkFindTag(tag) : one;
}

// Walks the scenes instead of reading byTag_, whose order changes with removals, so the result is
// in scene order. The callback returns false to keep going through all the roots.
std::vector<Object*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    forEachRoot([&](Object* r) {
        byTag(r, tag, out);
        return false;
    });
    return out;
}

// Moves roots only, and tests the layer on the root alone. Systems are told afterwards, when the
// positions have already changed.
void Engine::shiftWorld(Vec3 delta, int exceptLayer) {
    for (Object* r : allRoots())
        if (r->layer() != exceptLayer) r->setPosition(r->position() + delta);
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->worldShifted(*this, delta);
}

// ---------------------------------------------------------------- loop

void Engine::frame(double realSeconds) {
    Engine* prev = g_current;
    g_current = this;
    Time& t = time_;
    ++t.frameCount;
    // Real time takes the full step, while the game's deltas are capped. With realSeconds 0.5,
    // maximumDelta 0.1 and timeScale 0.5, realTime gains 0.5, the unscaled delta is 0.1 and the
    // scaled one 0.05. A negative time scale counts as zero.
    t.realTime += realSeconds;
    // Clocks add up in double: float seconds drift and wake sequences a frame late.
    const double unscaled = std::min(realSeconds, static_cast<double>(t.maximumDelta));
    const double scaled = unscaled * std::max(0.0f, t.timeScale);
    t.unscaledDelta = static_cast<float>(unscaled);
    t.frameDelta = static_cast<float>(scaled);
    scheduler_->beginFrame();

    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->beginFrame(*this);
    runStarts();

    fixedAccumulator_ += scaled;
    // The floor keeps a zero or negative fixedDelta from making the loop below endless.
    const double step = std::max(1e-4f, t.fixedDelta);
    // Spends the saved-up time in whole steps: 0.05 at a step of 0.02 runs two and carries 0.01
    // into the next frame. The tiny slack stops rounding from putting a due step off by a frame.
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        t.fixedTime += step;
        t.inFixedStep = true;
        tick(FixedList, &Component::fixedUpdate);
        for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->fixedStep(*this, static_cast<float>(step));
        t.inFixedStep = false;
        scheduler_->afterFixedStep();
        runStarts();
    }
    // Advanced after the fixed steps, so fixedUpdate() still sees the previous frame's time.
    t.time += scaled;

    runStarts();
    tick(UpdateList, &Component::update);
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->frame(*this);
    scheduler_->afterUpdate();
    tick(LateList, &Component::lateUpdate);
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->lateFrame(*this);
    scheduler_->endOfFrame();
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->endFrame(*this);

    if (!timedDestroy_.empty()) {
        // destroy() only queues, so the list does not change under this loop. Entries whose object
        // has already gone are dropped along with the due ones.
        for (auto& [at, ref] : timedDestroy_)
            if (at <= t.time && ref) destroy(ref.get());
        std::erase_if(timedDestroy_, [&](auto& e) { return e.first <= t.time || !e.second; });
    }
    // All passes are over, so freeing objects is possible here. Packing comes second because the
    // flush itself leaves holes in the lists.
    flushDestroyed();
    compactLists();

    for (auto& load : backgroundLoads_) {
        // Once a scene is pending, other finished loads wait for a later frame.
        if (load->done_ || load->failed_ || !load->allowActivation || !pendingScene_.empty()) continue;
        if (source_ && source_->prepareProgress(load->name_) >= 1.0f) pendingScene_ = load->name_;
    }
    // A scene that is not ready stays pending and is asked about again next frame.
    if (!pendingScene_.empty() && (!source_ || source_->ready(pendingScene_))) performSceneSwitch();
    g_current = prev ? prev : this;
}

void Engine::runFrames(int count, double frameSeconds) {
    for (int i = 0; i < count && !quitRequested_; ++i) frame(frameSeconds);
}

void Engine::setFocus(bool focused) {
    for (Object* r : allRoots()) {
        for (auto* c : r->getComponentsInChildren<Component>(false))
            if (c->live_) c->onFocus(focused);
    }
}

// ---------------------------------------------------------------- systems

void Engine::addSystem(System* system) {
    // Removing first means that adding a system twice only moves it. Lower priorities run first,
    // and the stable sort keeps equal ones in the order they were added. The engine does not own
    // the pointer.
    removeSystem(system);
    systems_.push_back(system);
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](System* a, System* b) { return a->priority() < b->priority(); });
}

void Engine::removeSystem(System* system) { std::erase(systems_, system); }

// ---------------------------------------------------------------- scenes

void Engine::setSceneSource(std::unique_ptr<SceneSource> src) { source_ = std::move(src); }

// Only records the request; the switch happens at the end of a frame. A later call before then
// replaces the earlier one.
bool Engine::loadScene(const std::string& name) {
    if (!source_ || source_->indexOf(name) < 0) {
        log::errorf("scene '{}' is not in the build list", name);
        return false;
    }
    pendingScene_ = name;
    return true;
}

bool Engine::loadScene(int buildIndex) {
    if (!source_ || buildIndex < 0 || buildIndex >= source_->sceneCount()) {
        log::errorf("no scene at build index {}", buildIndex);
        return false;
    }
    pendingScene_ = source_->nameOf(buildIndex);
    return true;
}

std::shared_ptr<SceneLoad> Engine::loadSceneInBackground(int buildIndex) {
    if (!source_ || buildIndex < 0 || buildIndex >= source_->sceneCount()) {
        log::errorf("no scene at build index {}", buildIndex);
        // Callers get a load marked as failed, never null, so they can poll it like any other.
        auto l = std::make_shared<SceneLoad>();
        l->failed_ = true;
        return l;
    }
    return loadSceneInBackground(source_->nameOf(buildIndex));
}

std::shared_ptr<SceneLoad> Engine::loadSceneInBackground(const std::string& name) {
    auto l = std::make_shared<SceneLoad>();
    l->name_ = name;
    l->engine_ = this;
    if (!source_ || source_->indexOf(name) < 0) {
        log::errorf("scene '{}' is not in the build list", name);
        l->failed_ = true;
        return l;
    }
    source_->prepare(name);
    backgroundLoads_.push_back(l);
    return l;
}

// Preparation fills only the first 0.9: half prepared reads 0.45 and fully prepared 0.9. It
// reaches 1 when the scene has actually been switched in.
float SceneLoad::progress() const {
    if (done_) return 1.0f;
    if (failed_ || !engine_ || !engine_->source_) return 0.0f;
    return 0.9f * std::min(1.0f, engine_->source_->prepareProgress(name_));
}

// The owner's handle ties the callback's life to the component: once it no longer resolves, the
// next scene load discards the callback.
void Engine::onSceneLoaded(Component& owner, SceneLoaded cb) {
    sceneLoaded_.push_back({owner.handle(), std::move(cb)});
}

void Engine::unloadScene(Scene& s) {
    // A component may move an object out of a dying subtree while it is disabled (a rider
    // stepping off its lift); it lands among the roots and goes in the next round. The cap only
    // guards against content that spawns in its own onDestroy forever.
    for (int round = 0; round < 64 && !s.roots_.empty(); ++round) {
        // A copy, because teardown() erases each root from s.roots_ as it goes.
        auto roots = s.roots_;
        for (Object* r : roots) {
            teardown(r);
            graveyard_.push_back(r);
        }
        std::erase_if(s.roots_, [](Object* o) { return o->destroyed_; });
    }
    for (Object* r : s.roots_) r->scene_ = nullptr;
    s.roots_.clear();
}

bool Engine::buildAndSwitch(const std::string& name) {
    auto next = std::make_unique<Scene>();
    next->name_ = name;
    next->buildIndex_ = source_->indexOf(name);
    std::string err;
    // The new scene is built before the old one is touched, so a refusal leaves the current scene
    // running.
    if (!source_->build(*this, name, *next, err)) {
        lastSceneError_ = err;
        log::errorf("scene '{}' refused: {}", name, err);
        // The half-built objects never woke; free them quietly.
        for (Object* r : next->roots_) {
            r->scene_ = nullptr;
            graveyard_.push_back(r);
        }
        for (Object* r : graveyard_) r->destroyed_ = true;
        flushDestroyed();
        return false;
    }
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->sceneUnloading(*this, *active_);
    unloadScene(*active_);
    flushDestroyed();
    compactLists();
    active_ = std::move(next);
    auto roots = active_->roots_;
    // activate() adds each root to the list itself; without this clear they would be listed twice.
    // It runs only after active_ points to the new scene, so awake() callbacks searching by walk
    // see that scene.
    active_->roots_.clear();
    for (Object* r : roots) {
        r->scene_ = nullptr;
        activate(r, *active_);
    }
    for (auto& l : backgroundLoads_)
        if (l->name_ == name) l->done_ = true;
    std::erase_if(backgroundLoads_, [](auto& l) { return l->done_; });
    std::erase_if(sceneLoaded_, [](const LoadedCb& c) { return !handles::get(c.owner); });
    // Copied because a callback may register another. Owners are checked again just before each
    // call, since an earlier callback may have destroyed one.
    auto callbacks = sceneLoaded_;
    for (auto& c : callbacks)
        if (handles::get(c.owner)) c.fn(*active_);
    log::infof("scene '{}' loaded", name);
    return true;
}

void Engine::performSceneSwitch() {
    std::string name = std::move(pendingScene_);
    // Cleared before the build, so a scene requested from a callback during the switch is kept for
    // a later frame.
    pendingScene_.clear();
    if (!buildAndSwitch(name))
        for (auto& l : backgroundLoads_)
            if (l->name_ == name) l->failed_ = true;
}

// Switches on the spot instead of at the end of the frame. It frees the old scene's objects and
// packs the tick lists at once, so call it from outside the frame's passes. A request already held
// in pendingScene_ is left in place and still takes effect later.
bool Engine::switchSceneNow(const std::string& name) {
    if (!source_ || source_->indexOf(name) < 0) {
        lastSceneError_ = "scene '" + name + "' is not in the build list";
        log::error(lastSceneError_);
        return false;
    }
    Engine* prev = g_current;
    g_current = this;
    bool ok = buildAndSwitch(name);
    g_current = prev ? prev : this;
    return ok;
}

}  // namespace sl
