// The persistent key-value store: integer, float and text values by key in one SQLite file per
// player profile. Writes are held in memory until flush(), which commits them durably.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace sl {

class Store {
public:
    // Opens (or creates) the store at `path`. A file that cannot be read as a store is moved
    // aside to "<path>.corrupt-<n>" with a log line and a fresh store is started.
    explicit Store(std::string path);
    // An in-memory store that never touches disk (tests, tools).
    Store();
    ~Store();  // flushes what is pending
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Missing keys (or keys holding another type) read as 0 / 0.0 / "".
    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    bool has(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void remove(std::string_view key);

    // Commits every pending write in one transaction; false (logged) when the disk refused.
    bool flush();
    size_t pendingWrites() const { return pending_.size(); }
    // Counts commits, so callers and tests can see that nothing was written.
    uint64_t commitCount() const { return commits_; }
    const std::string& path() const { return path_; }
    // Calls `f(key, text of the value)` for every key as the game reads it now, in key order.
    void forEach(const std::function<void(std::string_view key, std::string_view value)>& f) const;

private:
    using Value = std::variant<std::monostate, int, float, std::string>;  // monostate: removed
    std::optional<Value> lookup(std::string_view key) const;
    bool open();
    void loadAll();

    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;   // committed
    std::map<std::string, Value, std::less<>> pending_;  // written since the last flush
    uint64_t commits_ = 0;
};

// The store of the running game (set by the application; tests may install their own).
Store& store();
void setStore(Store* s);

}  // namespace sl
