// Internal helpers for reading JSON content with messages that point at the problem.
#pragma once

#include "engine/core/math.h"
#include "engine/core/value.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace sl::content {

using Json = nlohmann::json;

// Nothing the game reads is nested deeper, or larger; anything that is, is refused before it
// can exhaust the stack or the memory.
inline constexpr int kMaxJsonDepth = 1024;
inline constexpr size_t kMaxJsonBytes = 16u << 20;

// Reads a whole file of at most `maxBytes` (a device or a pipe included); false with `error`
// saying why.
bool readTextFile(const std::string& path, const std::string& shownName, size_t maxBytes, std::string& out,
                  std::string& error);
// Reads and parses a file; on failure `error` says "file:line:column: what".
std::optional<Json> readJsonFile(const std::string& path, const std::string& shownName, std::string& error);
std::optional<Json> parseJsonText(const std::string& text, const std::string& shownName, std::string& error);

// Numbers outside float's range, and NaN, are refused.
bool readNumber(const Json& j, float& out);
bool readVec(const Json& j, float* out, int n);
std::string typeName(const Json& j);
// A JSON value as an operation argument: bool, whole number, number, text or [x, y, z].
bool toValue(const Json& j, Value& out, std::string& error);

}  // namespace sl::content
