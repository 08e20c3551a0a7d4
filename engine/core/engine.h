// The engine instance: owns the objects of the active and the persistent scene, the clocks, the
// random generator, the sequences and the services; runs one frame at a time in a fixed order.
//
// Frame order: begin-frame systems (input) -> pending starts -> fixed steps (fixedUpdate,
// fixed-step systems such as physics, their callbacks, fixed-step waits) -> update -> frame
// systems -> due sequences -> lateUpdate -> late systems (audio, render and the overlay pass)
// -> end-of-frame waits -> deferred destruction -> scene switch.
#pragma once

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace sl {

class Scheduler;

class Scene {
public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<Object*>& roots() const { return roots_; }
    bool persistent() const { return persistent_; }

private:
    friend class Engine;
    friend class Object;
    friend struct SceneRootAccess;
    std::string name_;
    int buildIndex_ = -1;
    bool persistent_ = false;
    std::vector<Object*> roots_;
};

// A service hooked into the loop (physics, input, audio, rendering). Hooks run in priority order.
class System {
public:
    virtual ~System() = default;
    virtual int priority() const { return 0; }
    virtual void beginFrame(Engine&) {}
    virtual void fixedStep(Engine&, float /*dt*/) {}
    virtual void frame(Engine&) {}
    virtual void lateFrame(Engine&) {}
    virtual void endFrame(Engine&) {}
    // Every top-level object is about to move by `delta` (world re-centring).
    virtual void worldShifted(Engine&, Vec3 /*delta*/) {}
    virtual void sceneUnloading(Engine&, Scene&) {}
};

// Builds scenes from content; provided by the content loader.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int indexOf(const std::string& name) const = 0;
    virtual std::string nameOf(int index) const = 0;
    virtual int sceneCount() const = 0;
    // Builds every object of the scene, unawakened, as roots of `scene`; on failure builds
    // nothing and explains in `error`.
    virtual bool build(Engine& engine, const std::string& name, Scene& scene, std::string& error) = 0;
    // Background preparation (reading and parsing); progress 0..1; the build itself runs on the
    // main thread once prepared.
    virtual void prepare(const std::string& name) = 0;
    virtual float prepareProgress(const std::string& name) const = 0;
    // False while what the scene needs has not arrived yet (a browser fetching it after the
    // first scene is up): a switch to it waits, the current scene playing on meanwhile.
    virtual bool ready(const std::string& /*name*/) const { return true; }
};

// A scene load started in the background. Progress runs to 0.9 while preparing and the scene
// switches when it is ready and activation is allowed.
class SceneLoad {
public:
    float progress() const;
    bool isDone() const { return done_; }
    bool allowActivation = true;
    const std::string& sceneName() const { return name_; }

private:
    friend class Engine;
    std::string name_;
    Engine* engine_ = nullptr;
    bool done_ = false;
    bool failed_ = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the running components belong to.
    static Engine& current();
    static Engine* currentOrNull();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return *scheduler_; }

    // --- the loop ---
    void frame(double realSeconds);
    void runFrames(int count, double frameSeconds);
    void requestQuit(int code = 0) {
        quitRequested_ = true;
        exitCode_ = code;
    }
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }
    // Focus lost or regained: tells every live component (phones: background/foreground).
    void setFocus(bool focused);

    // --- objects ---
    // A new, empty root object in the active scene, awake and enabled at once.
    Object* createObject(std::string name);
    // A new object that stays unawakened until activate() - used by loaders.
    Object* createDetached(std::string name);
    // Joins a detached object (and its subtree) to `scene`, then wakes what is active.
    void activate(Object* root, Scene& scene);
    void destroy(Object* obj);      // at the end of the step
    void destroy(Component* comp);  // at the end of the step
    void destroyAfter(Object* obj, double seconds);
    // Gone from lookups and the loop at once; memory goes at the end of the step.
    void destroyImmediate(Object* obj);
    void keepAcrossScenes(Object* obj);

    Object* find(std::string_view nameOrPath) const;  // active objects only
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findOfType() const;
    template <class T>
    std::vector<T*> findAllOfType(bool includeInactive = false) const;
    std::vector<Object*> allRoots() const;  // active scene, then persistent scene (a copy)
    size_t objectCount() const { return objects_.size(); }

    // Moves every top-level object except those on `exceptLayer`; systems keep bodies in step.
    void shiftWorld(Vec3 delta, int exceptLayer = -1);

    // --- scenes ---
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return persistent_; }
    void setSceneSource(std::unique_ptr<SceneSource> src);
    SceneSource* sceneSource() { return source_.get(); }
    // Switches at the end of the current frame; false (and a log line) if the name is unknown.
    bool loadScene(const std::string& name);
    bool loadScene(int buildIndex);
    std::shared_ptr<SceneLoad> loadSceneInBackground(int buildIndex);
    std::shared_ptr<SceneLoad> loadSceneInBackground(const std::string& name);
    // Switches right now (start-up, tests); false with the reason logged on bad content.
    bool switchSceneNow(const std::string& name);
    const std::string& lastSceneError() const { return lastSceneError_; }
    using SceneLoaded = std::function<void(Scene&)>;
    // The callback lives as long as `owner` does.
    void onSceneLoaded(Component& owner, SceneLoaded cb);

    // --- systems and services ---
    void addSystem(System* system);  // not owned; remove before destroying it
    void removeSystem(System* system);
    const std::vector<System*>& systems() const { return systems_; }
    // Looked up on hot paths (every collider or renderer that wakes): a short list compared by
    // a key per type, an address: comparing type_info compares the type names.
    template <class T>
    void setService(std::shared_ptr<T> s) {
        for (auto& e : services_)
            if (e.key == serviceKey<T>()) {
                e.ptr = std::move(s);
                return;
            }
        services_.push_back({serviceKey<T>(), std::move(s)});
    }
    template <class T>
    T* service() const {
        for (const auto& e : services_)
            if (e.key == serviceKey<T>()) return static_cast<T*>(e.ptr.get());
        return nullptr;
    }
    template <class T>
    void removeService() {
        std::erase_if(services_, [](const ServiceEntry& e) { return e.key == serviceKey<T>(); });
    }

    // --- used by Object and Component ---
    void componentAdded(Component& c);
    void componentEnabledChanged(Component& c);
    void forEachOverlay(const std::function<void(Component&)>& fn);
    bool headless = true;

private:
    friend class Object;
    enum TickList { FixedList, UpdateList, LateList, OverlayList, ListCount };

    void wake(Object* o);
    void setLive(Component& c, bool on);
    void listAdd(TickList l, Component& c);
    void listRemove(TickList l, Component& c);
    void compactLists();
    void runStarts();
    void tick(TickList l, void (Component::*fn)());
    void flushDestroyed();
    void teardown(Object* o);
    void teardownTree(Object* o);
    void teardownComponent(Component& c);
    void freeObject(Object* o);
    void unloadScene(Scene& s);
    void performSceneSwitch();
    bool buildAndSwitch(const std::string& name);
    void collect(Object* o, std::vector<Object*>& out);
    // Every object by name and by tag (the default tag aside), so a lookup by either looks at
    // the few candidates instead of walking the scenes.
    void index(Object* o);
    void unindex(Object* o);
    template <class F>
    bool forEachRoot(F&& f) const;
    Object* walkFind(std::string_view name) const;
    Object* walkFindTag(std::string_view tag) const;
    using Index = std::unordered_map<std::string, std::vector<Object*>, StringHash, std::equal_to<>>;
    Index byName_, byTag_;

    Time time_;
    Random random_;
    std::unique_ptr<Scheduler> scheduler_;
    std::vector<std::unique_ptr<Object>> objects_;
    std::unique_ptr<Scene> active_;
    Scene persistent_;
    std::unique_ptr<SceneSource> source_;
    std::vector<Component*> lists_[ListCount];
    bool listDirty_[ListCount] = {};
    std::vector<Handle> pendingStart_, startScratch_;
    std::vector<Object*> graveyard_;
    // Child lists as they were when a walk over them began (activation, messages, teardown):
    // each level pushes its children and pops them when done, so nothing is copied per level.
    std::vector<Object*> walkStack_;
    std::vector<Handle> pendingDestroy_;
    std::vector<Handle> pendingComponentDestroy_;
    std::vector<std::pair<double, ObjectRef>> timedDestroy_;
    std::vector<System*> systems_;
    // One address per service type, the same in every file of the program.
    template <class T>
    static const void* serviceKey() {
        static const char key = 0;
        return &key;
    }
    struct ServiceEntry {
        const void* key;
        std::shared_ptr<void> ptr;
    };
    std::vector<ServiceEntry> services_;
    struct LoadedCb {
        Handle owner;
        SceneLoaded fn;
    };
    std::vector<LoadedCb> sceneLoaded_;
    std::string pendingScene_;
    std::vector<std::shared_ptr<SceneLoad>> backgroundLoads_;
    std::string lastSceneError_;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    Engine* previous_ = nullptr;
    friend class SceneLoad;
};

inline Engine& Component::engine() const { return object_->engine(); }

template <class T>
T* Engine::findOfType() const {
    for (Object* r : allRoots())
        if (r->activeInHierarchy())
            if (T* t = r->getComponentInChildren<T>(false)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Engine::findAllOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Object* r : allRoots()) {
        if (!includeInactive && !r->activeInHierarchy()) continue;
        auto v = r->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

}  // namespace sl
