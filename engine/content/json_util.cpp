/*
 * Turns JSON files into parsed values and single values into the engine's types, reporting failure
 * by a false or empty result, with an error text where the function takes one. readJsonFile()
 * loads the text under a size limit and hands it to parseJsonText(), which measures the nesting
 * before the parser runs and converts a parser offset into line and column. The remaining
 * functions look at the type or range of one value.
 */
#include "engine/content/json_util.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace sl::content {

namespace {

// Line and column of a byte offset, both from 1.
std::string where(const std::string& text, size_t byte, const std::string& shownName) {
    byte = std::min(byte, text.size());
    int line = 1, col = 1;
    for (size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return fmt::format("{}:{}:{}", shownName, line, col);
}

// The offset of the first bracket that opens level kMaxJsonDepth + 1, or npos. Strings and
// comments are skipped, as the parser skips them.
size_t tooDeepAt(const std::string& text) {
    // A flat loop over the raw text uses no more stack however deep the nesting. Surplus closing
    // brackets merely take the count below zero; the parser reports those.
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            // An escaped character is skipped along with its backslash, so an escaped quote does
            // not end the string.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t e = text.find("*/", i + 2);
            // Ends on the closing slash, which the loop's ++i then steps over; an unclosed comment
            // skips the rest of the text.
            i = e == std::string::npos ? text.size() : e + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

}  // namespace

std::optional<Json> parseJsonText(const std::string& text, const std::string& shownName, std::string& error) {
    if (size_t at = tooDeepAt(text); at != std::string::npos) {
        error = fmt::format("{}: nested deeper than {} levels", where(text, at, shownName), kMaxJsonDepth);
        return std::nullopt;
    }
    try {
        return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        // The parser counts bytes from 1, where() from 0; a byte of 0 stays 0.
        error = fmt::format("{}: {}", where(text, e.byte > 0 ? e.byte - 1 : 0, shownName), what);
        return std::nullopt;
    } catch (const Json::exception& e) {
        // A number too large for a double (1e999) and the like.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        error = fmt::format("{}: {}", shownName, what);
        return std::nullopt;
    }
}

bool readTextFile(const std::string& path, const std::string& shownName, size_t maxBytes, std::string& out,
                  std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = shownName + ": cannot be read";
        return false;
    }
    out.clear();
    char chunk[64 * 1024];
    while (in) {
        in.read(chunk, sizeof chunk);
        // The last read usually falls short and fails the stream, yet gcount() still tells how
        // many bytes came, so they are appended before the loop tests the stream again.
        out.append(chunk, static_cast<size_t>(in.gcount()));
        // Checked after each chunk, so the text grows at most one chunk past the limit; a file of
        // exactly maxBytes passes.
        if (out.size() > maxBytes) {
            error = fmt::format("{}: larger than {} bytes", shownName, maxBytes);
            out.clear();
            return false;
        }
    }
    if (in.bad()) {
        error = shownName + ": cannot be read";
        return false;
    }
    return true;
}

std::optional<Json> readJsonFile(const std::string& path, const std::string& shownName, std::string& error) {
    std::string text;
    if (!readTextFile(path, shownName, kMaxJsonBytes, text, error)) return std::nullopt;
    return parseJsonText(text, shownName, error);
}

bool readNumber(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // Negated so that NaN, which fails every comparison, is refused too. 1e39 is a valid double
    // but lies above float's maximum of about 3.4e38.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// Elements before a bad one have already been written: [1, 2, "x"] sets out[0] and out[1], then
// returns false.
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

// `out` is assigned only on success. The way a number is written decides its type: 3 becomes an
// int, 3.0 a float.
bool toValue(const Json& j, Value& out, std::string& error) {
    if (j.is_boolean())
        out = j.get<bool>();
    else if (j.is_number_integer() || j.is_number_unsigned()) {
        // Read wide, so a number beyond int's range is an error instead of a wrapped value.
        if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                                   : j.get<int64_t>() < std::numeric_limits<int>::min() ||
                                         j.get<int64_t>() > std::numeric_limits<int>::max()) {
            error = fmt::format("whole number {} is out of range", j.dump());
            return false;
        }
        out = j.get<int>();
    } else if (j.is_number()) {
        float f = 0;
        if (!readNumber(j, f)) {
            error = fmt::format("number {} is out of range", j.dump());
            return false;
        }
        out = f;
    } else if (j.is_string())
        out = j.get<std::string>();
    else if (j.is_null())
        out = std::monostate{};
    else {
        Vec3 v;
        // Writing through &v.x relies on x, y and z lying next to each other as floats.
        if (!readVec(j, &v.x, 3)) {
            error = "argument must be true/false, a number, text or [x, y, z]; got " + typeName(j);
            return false;
        }
        out = v;
    }
    return true;
}

}  // namespace sl::content
