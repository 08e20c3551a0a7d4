// The base of every component: lifecycle hooks the engine calls, access to the owning object,
// and the timed sequences the component owns.
#pragma once

#include "engine/core/describe.h"
#include "engine/core/ref.h"

#include <string>

namespace sl {

class Engine;
class Object;
class Collider;
struct Contact;
struct MoverHit;
class Routine;

// A started sequence; stop it through the component that started it.
struct RoutineId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
};

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    Engine& engine() const;
    const ClassInfo& classInfo() const { return *info_; }
    Handle handle() const { return handle_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lifecycle. Each class overrides only what it uses; classes that do not override the
    // per-step hooks are never visited by the loop.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onOverlay() {}  // the immediate-mode overlay pass, after the scene is drawn

    // Physics callbacks, delivered after the step to the components of both objects.
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onContactEnter(const Contact&) {}
    virtual void onContactStay(const Contact&) {}
    virtual void onContactExit(const Contact&) {}
    virtual void onMoverHit(const MoverHit&) {}
    // The application lost or regained focus (a phone's background/foreground).
    virtual void onFocus(bool /*focused*/) {}

    // Timed sequences owned by this component; all end when its object is destroyed.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

private:
    friend class Object;
    friend class Engine;
    friend struct ComponentAccess;
    friend class Scheduler;
    Object* object_ = nullptr;
    const ClassInfo* info_ = nullptr;
    Handle handle_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // counted as enabled by the engine (onEnable called, no onDisable yet)
    bool destroyed_ = false;
    bool hasRoutines_ = false;
    mutable uint32_t routineHead_ = 0;  // first of this component's running sequences (scheduler)
    uint32_t tickSlot_[4] = {~0u, ~0u, ~0u, ~0u};
};

template <class T>
Ref<T>::Ref(T* c) : handle_(c ? static_cast<Component*>(c)->handle() : Handle{}) {}

namespace detail {
bool readComponentRef(const nlohmann::json& data, void* member, LoadContext& ctx, std::string& error,
                      Component* (*find)(Object*), void (*set)(void*, Component*), const char* className);
Component* firstComponentOf(Object* o, const ClassInfo& cls);
}  // namespace detail

// Inside a component class: names it for scene files and the registry.
#define SL_COMPONENT(Type) \
public:                    \
    static constexpr const char* kClassName = #Type;

template <class T>
const ClassInfo& classInfoOf() {
    static const ClassInfo info = [] {
        ClassInfo ci;
        ci.name = T::kClassName;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            ci.create = [] { return std::unique_ptr<Component>(new T()); };
        ci.ticksFixed = !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
        ci.ticksUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        ci.ticksLate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
        ci.drawsOverlay = !std::is_same_v<decltype(&T::onOverlay), void (Component::*)()>;
        ci.hearsMoverHits = !std::is_same_v<decltype(&T::onMoverHit), void (Component::*)(const MoverHit&)>;
        Describe<T> d(ci);
        T::describe(d);
        return ci;
    }();
    return info;
}

}  // namespace sl

namespace sl {
template <class T>
struct CodecFor<Ref<T>> {
    static bool read(const nlohmann::json& d, void* m, LoadContext& ctx, std::string& e);
    static const FieldCodec& get() {
        static const FieldCodec c{"component reference",           &read, nullptr, nullptr, nullptr,
                                  [] { return &classInfoOf<T>(); }};
        return c;
    }
};
}  // namespace sl
