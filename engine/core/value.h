// Loosely typed values: arguments of named operations (messages, button bindings, scripts).
#pragma once

#include "engine/core/math.h"

#include <span>
#include <string>
#include <variant>

namespace sl {

using Value = std::variant<std::monostate, bool, int, float, std::string, Vec3>;
using Args = std::span<const Value>;

namespace value {

// Converts an argument to the parameter type an operation declares; false when it cannot.
bool to(const Value& v, bool& out);
bool to(const Value& v, int& out);
bool to(const Value& v, float& out);
bool to(const Value& v, double& out);
bool to(const Value& v, std::string& out);
bool to(const Value& v, Vec3& out);
std::string describe(const Value& v);

}  // namespace value
}  // namespace sl
