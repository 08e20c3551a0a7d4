/*
 * Connects a component to the engine and the routine scheduler, and looks up classes, fields and
 * operations by name. Enable changes and routine calls are passed on only while the component has
 * an owning object; without one, setEnabled still stores the flag but tells nobody.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/routine/scheduler.h"

namespace sl {

Component::~Component() = default;

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Stored before the engine is told, so its handler already sees the new state.
    enabled_ = on;
    if (object_ && !destroyed_) engine().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

RoutineId Component::startRoutine(Routine routine) {
    // The empty id has generation 0 and so tests false, which is how a caller sees that nothing
    // started.
    if (destroyed_ || !object_ || object_->destroyed()) return {};
    hasRoutines_ = true;
    return engine().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    if (object_) engine().scheduler().stop(id);
}

void Component::stopAllRoutines() {
    // hasRoutines_ spares the scheduler a call for components that never started a routine.
    if (object_ && hasRoutines_) engine().scheduler().stopAll(*this);
}

namespace detail {

// The id is dropped here, so the operation's caller can't stop this one routine by id.
void startRoutineFromOp(Component& c, Routine&& r) { c.startRoutine(std::move(r)); }

void reportBadArgs(const Component& c, std::string_view op, Args args, size_t arity) {
    std::string got;
    for (const Value& v : args) got += (got.empty() ? "" : ", ") + value::describe(v);
    log::warnf("{}.{} on '{}' takes {} argument(s); got ({}) - not called", c.classInfo().name, op,
               c.object().path(), arity, got);
}

}  // namespace detail

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::op(std::string_view n) const {
    if (ops.empty()) return nullptr;
    auto it = ops.find(n);
    return it == ops.end() ? nullptr : &it->second;
}

ClassRegistry& ClassRegistry::get() {
    // Built on first use, so classes can register during static initialisation in whatever order
    // files run.
    static ClassRegistry r;
    return r;
}

// Only the address is kept, so info must outlive the registry's use of it. A second class with the
// same name replaces the first.
void ClassRegistry::insert(const ClassInfo& info) { byName_[info.name] = &info; }

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : byName_) out.push_back(k);
    return out;
}

}  // namespace sl
