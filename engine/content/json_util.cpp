#include "engine/content/json_util.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace sl::content {

std::optional<Json> parseJsonText(const std::string& text, const std::string& shownName, std::string& error) {
    try {
        return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        size_t byte = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        int line = 1, col = 1;
        for (size_t i = 0; i < byte; ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        error = fmt::format("{}:{}:{}: {}", shownName, line, col, what);
        return std::nullopt;
    }
}

std::optional<Json> readJsonFile(const std::string& path, const std::string& shownName, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = shownName + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseJsonText(ss.str(), shownName, error);
}

bool readNumber(const Json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return true;
}

bool readVec(const Json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i)
        if (!readNumber(j[static_cast<size_t>(i)], out[i])) return false;
    return true;
}

std::string typeName(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "true/false";
    if (j.is_number_integer() || j.is_number_unsigned()) return "a whole number";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "text";
    if (j.is_array()) return fmt::format("a list of {}", j.size());
    return "an object";
}

bool toValue(const Json& j, Value& out, std::string& error) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer() || j.is_number_unsigned()) out = j.get<int>();
    else if (j.is_number()) out = j.get<float>();
    else if (j.is_string()) out = j.get<std::string>();
    else if (j.is_null()) out = std::monostate{};
    else {
        Vec3 v;
        if (!readVec(j, &v.x, 3)) {
            error = "argument must be true/false, a number, text or [x, y, z]; got " + typeName(j);
            return false;
        }
        out = v;
    }
    return true;
}

}  // namespace sl::content
