/*
 * Converts loosely typed values to the type an operation declares, one overload per target type,
 * and renders them as text. An overload tests which alternative is held, writes the result and
 * returns true; otherwise it returns false and leaves the output untouched. Bools, ints and floats
 * convert among themselves in part, while strings and vectors are taken only from their own kind.
 */
#include "engine/core/value.h"

#include <fmt/format.h>

#include <cmath>

namespace sl::value {

bool to(const Value& v, bool& out) {
    if (auto* b = std::get_if<bool>(&v)) { out = *b; return true; }
    if (auto* i = std::get_if<int>(&v)) { out = *i != 0; return true; }
    return false;
}

bool to(const Value& v, int& out) {
    if (auto* i = std::get_if<int>(&v)) { out = *i; return true; }
    if (auto* f = std::get_if<float>(&v)) {
        // A float passes only when it is whole: 3.0 becomes 3, while 2.5 is refused instead of
        // being cut to 2.
        if (std::floor(*f) != *f) return false;
        out = static_cast<int>(*f);
        return true;
    }
    if (auto* b = std::get_if<bool>(&v)) { out = *b ? 1 : 0; return true; }
    return false;
}

bool to(const Value& v, float& out) {
    if (auto* f = std::get_if<float>(&v)) { out = *f; return true; }
    if (auto* i = std::get_if<int>(&v)) { out = static_cast<float>(*i); return true; }
    return false;
}

bool to(const Value& v, double& out) {
    float f;
    if (!to(v, f)) return false;
    out = f;
    return true;
}

bool to(const Value& v, std::string& out) {
    if (auto* s = std::get_if<std::string>(&v)) { out = *s; return true; }
    return false;
}

bool to(const Value& v, Vec3& out) {
    if (auto* p = std::get_if<Vec3>(&v)) { out = *p; return true; }
    return false;
}

// Strings come out in quotes, so the text "1" can be told from the number 1.
std::string describe(const Value& v) {
    struct V {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return fmt::format("{}", f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(Vec3 p) const { return fmt::format("[{}, {}, {}]", p.x, p.y, p.z); }
    };
    return std::visit(V{}, v);
}

}  // namespace sl::value
