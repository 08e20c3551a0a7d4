// The persistent key-value store: integer, float and text values by key in one SQLite file per
// player profile. Writes are held in memory until flush(), which hands them to a writer thread
// that commits them to the file in order, so a frame never waits for the disk.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

struct sqlite3;

namespace sl {

class Store {
public:
    // Opens (or creates) the store at `path`. A file SQLite reports as corrupt or as not a
    // database, or a store table of another shape, is moved aside to "<path>.corrupt-<n>" with a
    // log line and a fresh store is started. A file that cannot be read or written just now (a
    // full disk, a read-only folder, a lock held elsewhere) is kept as it is: the game plays on
    // from memory and the writes are tried again at each flush.
    explicit Store(std::string path);
    // An in-memory store that never touches disk (tests, tools).
    Store();
    ~Store();  // commits what is pending and waits for the writer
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

    // Hands every pending write to the writer as one commit and returns at once. False when the
    // disk refused the last commit it was offered (the values are kept and tried again).
    bool flush();
    // Blocks until everything flushed so far is on disk or was refused; true when it is on disk.
    bool waitUntilWritten();
    size_t pendingWrites() const { return pending_.size(); }
    // Counts flushes that handed writes over, so callers and tests can see that nothing was
    // written.
    uint64_t commitCount() const { return commits_; }
    // How many of those flushes are durably in the file.
    uint64_t writtenCount() const { return written_.load(); }
    const std::string& path() const { return path_; }
    // Calls `f(key, text of the value)` for every key as the game reads it now, in key order.
    void forEach(const std::function<void(std::string_view key, std::string_view value)>& f) const;

    // Called on the writer thread after each successful commit with writtenCount(); the place to
    // copy the file somewhere else once it holds new values. Set it before the first flush.
    void setCommitHook(std::function<void(uint64_t written)> hook);

private:
    using Value = std::variant<std::monostate, int, float, std::string>;  // monostate: removed
    using Writes = std::map<std::string, Value, std::less<>>;
    enum class Opened { Ok, Corrupt, Unavailable };

    std::optional<Value> lookup(std::string_view key) const;
    Opened open(std::string& why);
    bool prepareForWrites(std::string& why);
    Opened loadAll(std::string& why);
    bool commit(const Writes& writes, std::string& why);
    void writerLoop();
    void writeOut(std::unique_lock<std::mutex>& lock);

    std::string path_;
    sqlite3* db_ = nullptr;  // the writer's once the constructor returns
    Writes values_;          // as the game sees them: everything flushed
    Writes pending_;         // written since the last flush
    uint64_t commits_ = 0;

    // Between the game and the writer.
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::pair<uint64_t, Writes>> queue_;  // handed over, not yet tried
    bool writing_ = false;
    bool stop_ = false;
    std::atomic<uint64_t> written_{0};
    std::atomic<bool> refused_{false};
    std::function<void(uint64_t)> hook_;
    std::thread writer_;
    bool writerReady_ = false;  // commits on the calling thread (a build without threads)

    // The writer's own.
    Writes unwritten_;  // refused by the disk, tried again with the next flush
    uint64_t unwrittenSeq_ = 0;
    bool readyForWrites_ = false;
    bool refusedLogged_ = false;  // one line per spell of refusals, not one per save
};

// The store of the running game (set by the application; tests may install their own).
Store& store();
void setStore(Store* s);

}  // namespace sl
