/*
 * Sends log lines to stderr and, once a file is opened, to that file too, through one spdlog
 * logger built on first use. Each line passes through write, which hands it to the innermost
 * Capture, drops it if it is below the current level, and escapes control bytes before the sinks
 * see it. All of this state sits behind one mutex that is not recursive, so code holding it must
 * not call write.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <unordered_set>

namespace sl::log {
namespace {

struct State {
    std::mutex mutex;
    Level level = Level::Info;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    std::unordered_set<std::string> onceKeys;
    Capture* capture = nullptr;
};

State& state() {
    static State s;
    return s;
}

// The caller holds the mutex, since the first call builds the logger. The logger's own level stays
// at trace so that State's level decides what is dropped; lines below warn may sit in a buffer
// until a warning or closeFile flushes them.
spdlog::logger& logger(State& s) {
    if (!s.logger) {
        auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        s.logger = std::make_shared<spdlog::logger>("strikeline", err);
        s.logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        s.logger->set_level(spdlog::level::trace);
        s.logger->flush_on(spdlog::level::warn);
    }
    return *s.logger;
}

spdlog::level::level_enum toSpd(Level l) {
    switch (l) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        case Level::Off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

}  // namespace

namespace {
// Lines carry text from outside (server answers, file names, content): a control byte must not
// end a line early, hide the rest of it in a terminal or put a NUL into the file.
std::string printable(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (char c : message) {
        // Bytes of UTF-8 text from 0x80 up would be negative as a signed char and pass for control
        // bytes; unsigned, they go through unchanged.
        auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if ((u < 0x20 && c != '\t') || u == 0x7f)
            out += fmt::format("\\x{:02x}", u);
        else
            out += c;
    }
    return out;
}
}  // namespace

void write(Level lvl, std::string_view message) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.capture) s.capture->lines_.emplace_back(message);
    if (lvl < s.level || lvl == Level::Off) return;
    bool plain = true;
    for (char c : message) plain = plain && (static_cast<unsigned char>(c) >= 0x20 || c == '\t') && c != 0x7f;
    if (plain)
        logger(s).log(toSpd(lvl), "{}", message);
    else
        logger(s).log(toSpd(lvl), "{}", printable(message));
}

void once(std::string_view key, Level lvl, std::string_view message) {
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        // The key is spent even if the level then drops the line, so lowering the level later does
        // not bring it back.
        if (!s.onceKeys.emplace(key).second) return;
    }
    write(lvl, message);
}

void setLevel(Level l) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.level = l;
}

Level level() { return state().level; }

bool parseLevel(std::string_view name, Level& out) {
    if (name == "debug")
        out = Level::Debug;
    else if (name == "info")
        out = Level::Info;
    else if (name == "warn" || name == "warning")
        out = Level::Warn;
    else if (name == "error")
        out = Level::Error;
    else if (name == "off")
        out = Level::Off;
    else
        return false;
    return true;
}

bool openFile(const std::string& path) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    try {
        // Truncates an existing file. Built before the old sink is removed, so if opening throws,
        // logging goes on to the previous file.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        auto& lg = logger(s);
        if (s.file) {
            auto& sinks = lg.sinks();
            sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
        }
        s.file = sink;
        lg.sinks().push_back(sink);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        // write takes the same mutex and would deadlock if it were still held here.
        lock.unlock();
        write(Level::Warn, fmt::format("log file '{}' cannot be opened: {}", path, e.what()));
        return false;
    }
}

void closeFile() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.file) return;
    auto& sinks = logger(s).sinks();
    try {
        s.file->flush();
    } catch (const spdlog::spdlog_ex&) {
        // A full disk loses the log's tail, never the exit.
    }
    sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
    s.file.reset();
}

Capture::Capture() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Captures nest: only the innermost receives lines, and each must end before the one it was
    // opened inside, or State would be left pointing at a dead one.
    previous_ = s.capture;
    s.capture = this;
}

Capture::~Capture() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.capture = previous_;
}

bool Capture::contains(std::string_view text) const { return count(text) > 0; }

size_t Capture::count(std::string_view text) const {
    size_t n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace sl::log
