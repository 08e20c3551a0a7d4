// References between objects and components that read as empty once the target is gone.
#pragma once

#include "engine/core/handle.h"

namespace sl {

class Object;
class Component;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Object* o);  // NOLINT: a reference is made from a pointer wherever one is held
    ObjectRef(std::nullptr_t) {}

    Object* get() const { return static_cast<Object*>(handles::get(handle_)); }
    Object* operator->() const { return get(); }
    Object& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return handle_ == o.handle_; }
    bool operator==(const Object* o) const { return get() == o; }
    Handle handle() const { return handle_; }
    void setHandle(Handle h) { handle_ = h; }

private:
    Handle handle_;
};

inline void remapRefs(ObjectRef& r, const HandleRemap& m) { r.setHandle(m.map(r.handle())); }

// A typed reference to a component.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* c);  // NOLINT

    T* get() const { return static_cast<T*>(static_cast<Component*>(handles::get(handle_))); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    bool operator==(const T* o) const { return get() == o; }
    Handle handle() const { return handle_; }
    void setHandle(Handle h) { handle_ = h; }

private:
    Handle handle_;
};

template <class T>
void remapRefs(Ref<T>& r, const HandleRemap& m) {
    r.setHandle(m.map(r.handle()));
}

}  // namespace sl
