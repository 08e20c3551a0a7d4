// The engine's log: stderr plus a file in the data directory, with levels. Game diagnostics go
// through here verbatim; tests can capture lines to check them.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace sl::log {

enum class Level { Debug, Info, Warn, Error, Off };

void write(Level level, std::string_view message);
inline void debug(std::string_view m) { write(Level::Debug, m); }
inline void info(std::string_view m) { write(Level::Info, m); }
inline void warn(std::string_view m) { write(Level::Warn, m); }
inline void error(std::string_view m) { write(Level::Error, m); }

// Formats on the stack (up to a few hundred characters): a line logged mid-run allocates nothing.
template <class... A>
void writef(Level level, fmt::format_string<A...> f, A&&... a) {
    fmt::memory_buffer buf;
    fmt::format_to(std::back_inserter(buf), f, std::forward<A>(a)...);
    write(level, std::string_view(buf.data(), buf.size()));
}
template <class... A>
void infof(fmt::format_string<A...> f, A&&... a) {
    writef(Level::Info, f, std::forward<A>(a)...);
}
template <class... A>
void warnf(fmt::format_string<A...> f, A&&... a) {
    writef(Level::Warn, f, std::forward<A>(a)...);
}
template <class... A>
void errorf(fmt::format_string<A...> f, A&&... a) {
    writef(Level::Error, f, std::forward<A>(a)...);
}
template <class... A>
void debugf(fmt::format_string<A...> f, A&&... a) {
    writef(Level::Debug, f, std::forward<A>(a)...);
}

// Logs `message` at most once per `key` for the life of the process: per-frame code uses it so a
// persistent fault is reported without flooding the log.
void once(std::string_view key, Level level, std::string_view message);

void setLevel(Level level);
Level level();
bool parseLevel(std::string_view name, Level& out);
// Adds a file sink; returns false (and logs why) when the file cannot be opened.
bool openFile(const std::string& path);
void closeFile();

// Every line written while a Capture lives is kept, whatever the level; used by tests.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    size_t count(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    friend void write(Level, std::string_view);
    std::vector<std::string> lines_;
    Capture* previous_;
};

}  // namespace sl::log
