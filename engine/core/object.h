// A scene object: name, tag, layer, active flag, its node in the transform hierarchy (position,
// rotation, scale, parent, ordered children) and the components it carries.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

class Engine;
class Scene;
class Object;

// Hears when an object it watches changes pose (its own or through a parent), scale or layer, so
// a service keeps a list of what changed instead of polling everything it knows each step.
class ObjectWatcher {
public:
    virtual void objectChanged(Object& o) = 0;

protected:
    ~ObjectWatcher() = default;
};

class alignas(64) Object {  // on cache lines, so that the hot fields below take four
public:
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Engine& engine() const { return *engine_; }
    Handle handle() const { return handle_; }
    Scene* scene() const;

    const std::string& name() const { return name_; }
    void setName(std::string n);
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) {
        layer_ = l & 31;
        if (watcher_) watcher_->objectChanged(*this);
    }
    // One watcher per object (the physics world, for objects carrying colliders or bodies).
    // The slot is the watcher's own: where it keeps what it knows of this object, so it finds
    // that without a lookup.
    void setWatcher(ObjectWatcher* w, uint32_t slot = ~0u) {
        watcher_ = w;
        watchSlot_ = slot;
    }
    ObjectWatcher* watcher() const { return watcher_; }
    uint32_t watchSlot() const { return watchSlot_; }
    // Path from the scene root, "Levels/Level1/SpawnPoint".
    std::string path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    // Destroyed (or marked for destruction): invisible to lookups, no further lifecycle.
    bool destroyed() const { return destroyed_; }

    // --- node: local transform relative to the parent, world transform derived ---
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    Vec3 localEuler() const { return toEuler(localRot_); }
    void setLocalEuler(Vec3 deg) { setLocalRotation(fromEuler(deg)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 euler() const { return toEuler(rotation()); }
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEuler(Vec3 deg) { setRotation(fromEuler(deg)); }
    void setPositionAndRotation(Vec3 p, Quat q);
    const Mat4& worldMatrix() const;

    Vec3 forward() const { return rotation() * axis::forward; }
    Vec3 right() const { return rotation() * axis::right; }
    Vec3 up() const { return rotation() * axis::up; }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }
    void translate(Vec3 delta, bool worldSpace = false);
    void rotate(Vec3 eulerDeg, bool worldSpace = false);
    void lookAt(Vec3 target, Vec3 worldUp = axis::up);

    Object* parent() const { return parent_; }
    Object* root();
    // keepWorld: keep the world pose (true) or keep the local values (false).
    void setParent(Object* parent, bool keepWorld = true);
    const std::vector<Object*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Object* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    size_t siblingIndex() const;
    void setSiblingIndex(size_t i);
    // Descendant by "a/b/c" path, inactive ones included; null when absent.
    Object* findChild(std::string_view path) const;
    bool isChildOf(const Object* ancestor) const;

    // --- components ---
    template <class T>
    T* addComponent();
    Component* addComponent(const ClassInfo& info);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // First of type in self or descendants (inactive ones only when asked).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    // Calls `fn(T&)` for every live T in this subtree, inactive objects included, in the order
    // of getComponentsInChildren(true), without building a list.
    template <class T, class Fn>
    void forEachInSubtree(Fn&& fn) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // --- messages by name: every component with an operation of that name answers ---
    bool send(std::string_view op, Args args = {});
    bool sendUpwards(std::string_view op, Args args = {});
    bool broadcast(std::string_view op, Args args = {});  // self and active descendants
    bool send(std::string_view op, const Value& arg) { return send(op, Args(&arg, 1)); }

private:
    friend class Engine;
    friend class Scene;
    Object(Engine& engine, std::string name);
    void markDirty();
    void recompute() const;
    void refreshActive(bool parentActive);

    // Laid out by use: a walking soldier's step reads the first four cache lines of each of
    // them (hierarchy, pose, flags and the watcher), and a patrol of hundreds has to keep them
    // all in the core's cache. The names, read by lookups and logs, come last.
    Engine* engine_;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Object*> children_;
    mutable Mat4 world_{1};
    mutable Quat worldRot_{1, 0, 0, 0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localPos_{0};
    Vec3 localScale_{1};
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the object joins a scene
    bool destroyed_ = false;
    bool inScene_ = false;
    ObjectWatcher* watcher_ = nullptr;
    mutable Vec3 worldScale_{1};
    bool pendingDestroy_ = false;
    mutable bool dirty_ = true;
    uint32_t watchSlot_ = ~0u;
    uint32_t nameSlot_ = ~0u, tagSlot_ = ~0u;  // places in the engine's name and tag index
    Scene* scene_ = nullptr;                   // for root objects
    size_t poolIndex_ = 0;
    Handle handle_;
    std::string name_;
    std::string tag_ = "Untagged";
};

template <class T>
T* Object::addComponent() {
    return static_cast<T*>(addComponent(classInfoOf<T>()));
}

template <class T>
T* Object::getComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

// The same order as getComponentsInChildren, without building the list: per-frame callers
// allocate nothing.
template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
    if (destroyed_) return nullptr;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    for (const Object* ch : children_) {
        if (ch->destroyed_ || (!includeInactive && !ch->activeInHierarchy_)) continue;
        if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

// Depth first, self before children, in child order.
template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::vector<const Object*> stack{this};
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_ && o != this)) continue;
        for (auto& c : o->components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

template <class T, class Fn>
void Object::forEachInSubtree(Fn&& fn) const {
    if (destroyed_) return;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
    for (const Object* ch : children_) ch->forEachInSubtree<T>(fn);
}

template <class T>
T* Object::getComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace sl

namespace sl {
template <class T>
bool CodecFor<Ref<T>>::read(const nlohmann::json& d, void* m, LoadContext& ctx, std::string& e) {
    return detail::readComponentRef(
        d, m, ctx, e, [](Object* o) -> Component* { return o->getComponent<T>(); },
        [](void* member, Component* c) { static_cast<Ref<T>*>(member)->setHandle(c ? c->handle() : Handle{}); },
        T::kClassName);
}
}  // namespace sl
