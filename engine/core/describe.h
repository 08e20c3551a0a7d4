// Class descriptions: each component class lists its fields (for scene files) and its named
// operations (for messages and button bindings) once, in a static describe(Describe<T>&).
#pragma once

#include "engine/core/handle.h"
#include "engine/core/value.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace sl {

class Component;
class Object;
class Routine;
class LoadContext;
struct ClassInfo;

// Reads one field's value from scene data into the member. Implemented per type by the
// content loader; `error` explains a refusal ("expected a number, got a string").
struct FieldCodec {
    const char* typeName;
    bool (*read)(const nlohmann::json& data, void* member, LoadContext& ctx, std::string& error);
    // Lists: element codec and how to size and reach elements of a std::vector<E>.
    const FieldCodec* element = nullptr;
    void (*resize)(void* list, size_t n) = nullptr;
    void* (*at)(void* list, size_t i) = nullptr;
    // References to components: the class they must find on the referenced object.
    const ClassInfo* (*refClass)() = nullptr;
};

// The codec for a field type. Scalar specialisations live in the content loader; types with no
// codec fail to link, which is the intended error.
template <class T, class Enable = void>
struct CodecFor {
    static const FieldCodec& get();
};

template <class E>
struct CodecFor<std::vector<E>> {
    static const FieldCodec& get() {
        static const FieldCodec c{"list", nullptr, &CodecFor<E>::get(),
                                  [](void* l, size_t n) { static_cast<std::vector<E>*>(l)->resize(n); },
                                  [](void* l, size_t i) -> void* { return &(*static_cast<std::vector<E>*>(l))[i]; }};
        return c;
    }
};

struct FieldInfo {
    std::string name;
    const FieldCodec* codec;
    std::function<void*(Component&)> access;
    // Copies the member from one instance to another (null when the type cannot be copied), and
    // points the references it holds at the copies of their targets (null when it holds none).
    void (*copy)(const void* from, void* to) = nullptr;
    void (*remap)(void* member, const HandleRemap& m) = nullptr;
};

// Fields holding references (ObjectRef, Ref<T>, lists of them, bindings) declare a
// remapRefs(M&, const HandleRemap&) next to their type; the rest hold none.
template <class M>
concept HoldsRefs = requires(M& m, const HandleRemap& r) {
    remapRefs(m, r);
};

template <class E>
requires HoldsRefs<E>
void remapRefs(std::vector<E>& list, const HandleRemap& m) {
    for (E& e : list) remapRefs(e, m);
}

struct OpInfo {
    std::string name;
    int arity = 0;
    std::function<void(Component&, Args)> call;     // converts arguments; logs and skips on mismatch
    std::function<bool(Args, std::string&)> check;  // validates arguments ahead of time
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, OpInfo, StringHash, std::equal_to<>> ops;
    bool ticksFixed = false, ticksUpdate = false, ticksLate = false, drawsOverlay = false;
    // Only decides how something looks (a model dressing a prop): left out of the world-state
    // hash, so a look that comes and goes with the packaged art never moves it.
    bool lookOnly = false;
    bool hearsMoverHits = false;  // overrides onMoverHit
    // Content rules beyond single fields (a list that must not be empty), run by the content
    // check on every built component; each problem is one line naming the field.
    std::function<void(const Component&, std::vector<std::string>&)> checkContent;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

namespace detail {
template <class A>
using ArgT = std::remove_cvref_t<A>;

template <class A>
bool argFrom(const Value& v, A& out) {
    return value::to(v, out);
}

template <class... A, size_t... I>
bool convertArgs([[maybe_unused]] Args args, [[maybe_unused]] std::tuple<ArgT<A>...>& out, std::index_sequence<I...>) {
    return (argFrom(args[I], std::get<I>(out)) && ...);
}

void startRoutineFromOp(Component& c, Routine&& r);
void reportBadArgs(const Component& c, std::string_view op, Args args, size_t arity);
}  // namespace detail

template <class T>
class Describe {
public:
    using Owner = T;

    explicit Describe(ClassInfo& info) : info_(info) {}

    template <class M>
    Describe& field(const char* name, M T::*member) {
        FieldInfo f{name, &CodecFor<M>::get(),
                    [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); }};
        if constexpr (std::is_copy_assignable_v<M>)
            f.copy = [](const void* from, void* to) { *static_cast<M*>(to) = *static_cast<const M*>(from); };
        if constexpr (HoldsRefs<M>) f.remap = [](void* m, const HandleRemap& r) { remapRefs(*static_cast<M*>(m), r); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A named operation: a message handler, a button handler, or a sequence started by name.
    template <class R, class... A>
    Describe& op(const char* name, R (T::*fn)(A...)) {
        OpInfo o;
        o.name = name;
        o.arity = sizeof...(A);
        o.call = [fn, n = std::string(name)](Component& c, Args args) {
            std::tuple<detail::ArgT<A>...> values;
            if (args.size() < sizeof...(A) ||
                !detail::convertArgs<A...>(args, values, std::index_sequence_for<A...>{})) {
                detail::reportBadArgs(c, n, args, sizeof...(A));
                return;
            }
            T& self = static_cast<T&>(c);
            if constexpr (std::is_same_v<R, Routine>) {
                detail::startRoutineFromOp(c, std::apply([&](auto&&... a) { return (self.*fn)(a...); }, values));
            } else {
                std::apply([&](auto&&... a) { (self.*fn)(a...); }, values);
            }
        };
        o.check = [](Args args, std::string& err) {
            std::tuple<detail::ArgT<A>...> values;
            if (args.size() != sizeof...(A)) {
                err = "takes " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size());
                return false;
            }
            if (!detail::convertArgs<A...>(args, values, std::index_sequence_for<A...>{})) {
                err = "argument of the wrong type";
                return false;
            }
            return true;
        };
        info_.ops[name] = std::move(o);
        return *this;
    }

    // A content rule for --check-content: `fn` adds a line per problem it finds.
    Describe& contentRule(void (T::*fn)(std::vector<std::string>&) const) {
        info_.checkContent = [fn](const Component& c, std::vector<std::string>& out) {
            (static_cast<const T&>(c).*fn)(out);
        };
        return *this;
    }

    Describe& lookOnly() {
        info_.lookOnly = true;
        return *this;
    }

    // Pulls in the fields and operations a base class describes.
    template <class B>
    Describe& base() {
        static_assert(std::is_base_of_v<B, T>);
        Describe<B> d(info_);
        B::describe(d);
        return *this;
    }

private:
    ClassInfo& info_;
};

// Describes a field under its member's own name, so the two can never drift apart:
// `d.SL_FIELD(walkSpeed).SL_FIELD(runSpeed)` inside `describe(Describe<T>& d)`.
#define SL_FIELD(member) field(#member, &std::remove_reference_t<decltype(d)>::Owner::member)

// All component classes the content loader can create, by name.
class ClassRegistry {
public:
    static ClassRegistry& get();

    template <class T>
    const ClassInfo& add();

    const ClassInfo* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::unordered_map<std::string, const ClassInfo*> byName_;
    void insert(const ClassInfo& info);
};

template <class T>
const ClassInfo& classInfoOf();

template <class T>
const ClassInfo& ClassRegistry::add() {
    const ClassInfo& info = classInfoOf<T>();
    insert(info);
    return info;
}

}  // namespace sl
