/*
 * Serves reads and writes from two in-memory maps and mirrors them into an SQLite table. Setters
 * touch only pending_; flush() folds that into values_ and queues the same batch, and the writer
 * merges queued batches into unwritten_ and commits them in one transaction. The constructor
 * checks and loads the file before the writer starts; from then on db_ and unwritten_ belong to
 * the writer until the destructor has joined it. mutex_ guards queue_, writing_, stop_ and hook_,
 * while pending_ and values_ have no lock, so reads, setters and flush() belong on one thread.
 */
#include "engine/store/store.h"

#include "engine/core/log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cctype>
#include <filesystem>

namespace sl {

namespace {
Store* g_store = nullptr;

// A browser build without threads commits on the calling thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif

// Types as stored; the column keeps SQLite's own typing honest for tools that read the file.
enum : int { kInt = 1, kFloat = 2, kText = 3 };

// Only SQLite's own verdict that the bytes are not a healthy database may cost the player the
// file; everything else (full, read-only, locked, I/O) passes.
bool isDamage(int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff gives 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int exec(sqlite3* db, const char* sql, std::string& why) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    // The message is copied into why before it is freed; why stays untouched on success.
    if (rc != SQLITE_OK) why = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
}

std::string lower(const unsigned char* t) {
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The table a store writes: anything else under the name "kv" is another program's file.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";

// False with rc at SQLITE_OK means the table was read and has the wrong shape; false with another
// rc means it could not be read. open() needs the difference to choose between moving the file
// aside and leaving it alone.
bool tableHasOurShape(sqlite3* db, int& rc, std::string& why) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info('kv') ORDER BY cid", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return false;
    }
    // Names must match; declared types may be left out (SQLite keeps any value in an untyped
    // column), but a key column of another type refuses text keys.
    static constexpr const char* kNames[] = {"key", "type", "value"};
    size_t n = 0;
    bool same = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string type = lower(sqlite3_column_text(st, 1));
        // The bound on n is tested first, so a fourth column counts as a mismatch instead of
        // reading past kNames.
        if (n >= std::size(kNames) || lower(sqlite3_column_text(st, 0)) != kNames[n])
            same = false;
        else if (n == 0 && type != "text" && !type.empty())
            same = false;
        else if (n == 1 && type != "integer" && type != "int" && !type.empty())
            same = false;
        ++n;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return false;
    }
    rc = SQLITE_OK;
    // No rows at all means there is no kv table, which is how a fresh file looks, so that passes
    // and prepareForWrites() creates the table later.
    if (n != 0 && (!same || n != std::size(kNames))) {
        why = "its kv table has other columns than a store's";
        return false;
    }
    return true;
}
}  // namespace

Store& store() {
    if (!g_store) {
        static Store fallback;  // in memory: a tool or test that never installed one
        g_store = &fallback;
    }
    return *g_store;
}

// The pointer is borrowed: the caller keeps the store alive, and ~Store clears g_store if it still
// points there. After null, the next store() call goes to the in-memory fallback.
void setStore(Store* s) { g_store = s; }

Store::Store() = default;

Store::Store(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    // Asked before open(), which may create the file and so make every path look like an existing
    // profile.
    const bool existed = std::filesystem::exists(path_, ec);
    std::string why;
    Opened opened = open(why);
    if (opened == Opened::Corrupt) {
        // Torn, overwritten or another program's file: kept for inspection, and the player starts
        // fresh instead of losing the game to a crash loop.
        sqlite3_close(db_);
        // open() and commit() rely on db_ being null when there is no connection, and values_ may
        // hold rows loaded before the damage was met.
        db_ = nullptr;
        values_.clear();
        std::string aside;
        for (int n = 1; n < 1000; ++n) {
            // The first free number is taken, so with ".corrupt-1" already there the file becomes
            // ".corrupt-2" and the earlier copy survives.
            aside = path_ + ".corrupt-" + std::to_string(n);
            if (!std::filesystem::exists(aside, ec)) break;
        }
        std::filesystem::rename(path_, aside, ec);
        if (ec) {
            log::errorf(
                "store: '{}' could not be read as a store ({}) and cannot be moved aside ({}); playing on "
                "from memory, this run's progress will not be kept",
                path_, why, ec.message());
            // Returning before the writer starts leaves writer_ unjoinable and writerReady_ false,
            // which flush() reads as having no file to write to.
            return;
        }
        // These side files belong to the database just moved away and must not be paired with the
        // fresh one of the same name.
        for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
        log::errorf("store: '{}' could not be read as a store ({}); moved aside to '{}', starting a fresh one", path_,
                    why, aside);
        opened = open(why);
        if (opened != Opened::Ok) {
            sqlite3_close(db_);
            db_ = nullptr;
            values_.clear();
            opened = Opened::Unavailable;
            log::errorf(
                "store: '{}' cannot be created just now ({}); playing on from memory, retrying at the next save", path_,
                why);
        }
    } else if (opened == Opened::Unavailable) {
        sqlite3_close(db_);
        db_ = nullptr;
        values_.clear();
        if (existed) {
            // The player's profile is there but cannot be read: writing this run's values over it
            // later would replace real progress with first-run defaults, so it is left alone.
            log::errorf(
                "store: '{}' cannot be read just now ({}); kept as it is, playing on from memory, this run's "
                "progress will not be kept",
                path_, why);
            return;
        }
        log::errorf("store: '{}' cannot be created just now ({}); playing on from memory, retrying at the next save",
                    path_, why);
    }
    // Reached with db_ open, or null when the file could not be created; commit() opens it in the
    // second case. The thread starts last because the constructor uses db_ without a lock.
    if (kWriterThread)
        writer_ = std::thread([this] { writerLoop(); });
    else
        writerReady_ = true;
}

Store::~Store() {
    flush();
    if (writer_.joinable()) {
        {
            // Set under the mutex so the change cannot fall between the writer's test of its
            // condition and its going to sleep, which would lose the wake-up and hang join().
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        writer_.join();
    }
    // Reading the writer's own map needs no lock once the thread has been joined.
    if (!unwritten_.empty())
        log::errorf("store: {} values could not be written to '{}' before the game closed", unwritten_.size(), path_);
    if (db_) sqlite3_close(db_);
    if (g_store == this) g_store = nullptr;
}

// Runs from least to most intrusive: check the pages, check the table, load the rows, and only
// then prepareForWrites(), which changes the file. On a result other than Ok the caller closes db_
// and clears values_.
Store::Opened Store::open(std::string& why) {
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errstr(rc);
        return isDamage(rc) ? Opened::Corrupt : Opened::Unavailable;
    }
    sqlite3_busy_timeout(db_, 2000);
    // quick_check reads every page: a torn or overwritten file fails here, not mid-game.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        // The text belongs to the statement, so it is copied before finalize. A healthy file gives
        // the single row "ok"; otherwise the first problem found becomes the reason.
        std::string verdict = lower(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        if (verdict != "ok") {
            why = "integrity check: " + verdict.substr(0, 200);
            return Opened::Corrupt;
        }
    } else {
        why = sqlite3_errmsg(db_);
        // A lock that outlasts the two-second busy timeout ends up here as SQLITE_BUSY, which
        // isDamage() rejects, so the file is reported as Unavailable and not moved.
        rc = sqlite3_extended_errcode(db_);
        sqlite3_finalize(st);
        return isDamage(rc) ? Opened::Corrupt : Opened::Unavailable;
    }
    if (!tableHasOurShape(db_, rc, why)) return rc == SQLITE_OK || isDamage(rc) ? Opened::Corrupt : Opened::Unavailable;
    Opened loaded = loadAll(why);
    if (loaded != Opened::Ok) return loaded;
    // The profile is read; a disk that refuses writes now (full, read-only) only delays them.
    if (!prepareForWrites(why)) {
        log::errorf("store: '{}' cannot be written just now ({}); playing on from memory, retrying at the next save",
                    path_, why);
        refusedLogged_ = true;
        // Makes flush() report false until a commit succeeds, although loading went well.
        refused_ = true;
    }
    return Opened::Ok;
}

// Can be repeated after a partial failure, since each statement may run again without harm.
// commit() calls it until readyForWrites_ is true. With synchronous=FULL the log is synced at each
// commit, so a finished commit survives a power cut.
bool Store::prepareForWrites(std::string& why) {
    readyForWrites_ = exec(db_, "PRAGMA journal_mode=WAL", why) == SQLITE_OK &&
                      exec(db_, "PRAGMA synchronous=FULL", why) == SQLITE_OK &&
                      exec(db_, kCreateTable, why) == SQLITE_OK;
    return readyForWrites_;
}

// Adds to values_ without clearing it, and may leave part of the rows there when a read fails
// midway.
Store::Opened Store::loadAll(std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        // No table yet: a fresh file.
        if (std::string_view(sqlite3_errmsg(db_)).starts_with("no such table")) return Opened::Ok;
        why = sqlite3_errmsg(db_);
        return isDamage(sqlite3_extended_errcode(db_)) ? Opened::Corrupt : Opened::Unavailable;
    }
    int skipped = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Another program may have written rows a store never would (NULL keys, unknown types).
        const unsigned char* k = sqlite3_column_text(st, 0);
        if (!k) {
            // Skipped rows stay in the file, as commits touch only the keys they are given.
            ++skipped;
            continue;
        }
        // The length is asked for after the text, so it counts the bytes of that same text, and
        // keys with embedded zero bytes stay whole.
        std::string key(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        switch (sqlite3_column_int(st, 1)) {
            case kInt:
                values_[key] = sqlite3_column_int(st, 2);
                break;
            case kFloat:
                // The column holds a double, which represents any float exactly, so narrowing
                // gives back the value that was set.
                values_[key] = static_cast<float>(sqlite3_column_double(st, 2));
                break;
            case kText: {
                const unsigned char* t = sqlite3_column_text(st, 2);
                values_[key] =
                    t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, 2)))
                      : std::string();
                break;
            }
            default:
                ++skipped;
                break;
        }
    }
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db_);
        rc = sqlite3_extended_errcode(db_);
        sqlite3_finalize(st);
        return isDamage(rc) ? Opened::Corrupt : Opened::Unavailable;
    }
    sqlite3_finalize(st);
    if (skipped) log::warnf("store: '{}': {} rows without a key or with an unknown type were skipped", path_, skipped);
    return Opened::Ok;
}

// Unflushed writes hide flushed ones. With 5 in values_ and a remove() in pending_, the monostate
// entry yields nullopt and not the old 5.
std::optional<Store::Value> Store::lookup(std::string_view key) const {
    if (auto it = pending_.find(key); it != pending_.end()) {
        if (std::holds_alternative<std::monostate>(it->second)) return std::nullopt;
        return it->second;
    }
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

// Types are not converted: a key last set with setFloat() gives the fallback here, even though
// has() is true for it.
int Store::getInt(std::string_view key, int fallback) const {
    auto v = lookup(key);
    if (v)
        if (auto* i = std::get_if<int>(&*v)) return *i;
    return fallback;
}

float Store::getFloat(std::string_view key, float fallback) const {
    auto v = lookup(key);
    if (v)
        if (auto* f = std::get_if<float>(&*v)) return *f;
    return fallback;
}

std::string Store::getString(std::string_view key, std::string_view fallback) const {
    auto v = lookup(key);
    if (v)
        if (auto* s = std::get_if<std::string>(&*v)) return *s;
    return std::string(fallback);
}

bool Store::has(std::string_view key) const { return lookup(key).has_value(); }

// Setting a key again before the flush replaces its entry, so only the last value reaches the
// file.
void Store::setInt(std::string_view key, int value) { pending_[std::string(key)] = value; }
void Store::setFloat(std::string_view key, float value) { pending_[std::string(key)] = value; }
void Store::setString(std::string_view key, std::string_view value) { pending_[std::string(key)] = std::string(value); }
// A marker is stored instead of erasing the entry, since flush() and the writer must learn that
// the key has to go. Removing a key that never existed still counts as a pending write.
void Store::remove(std::string_view key) { pending_[std::string(key)] = std::monostate{}; }

// Merges two sorted maps in one pass. With a and c flushed, a removed and b newly set, it skips a,
// then visits b and c. The first letter of the text gives the type, so integer 5 is "i5" and text
// 5 is "s5". The callback must not call flush(), which empties pending_ under the iterators.
void Store::forEach(const std::function<void(std::string_view, std::string_view)>& f) const {
    auto text = [](const Value& v) {
        if (auto* i = std::get_if<int>(&v)) return "i" + std::to_string(*i);
        if (auto* x = std::get_if<float>(&v)) return fmt::format("f{}", *x);
        if (auto* s = std::get_if<std::string>(&v)) return "s" + *s;
        return std::string();
    };
    auto c = values_.begin();
    auto p = pending_.begin();
    while (c != values_.end() || p != pending_.end()) {
        const bool fromPending = c == values_.end() || (p != pending_.end() && p->first <= c->first);
        const auto& [key, value] = fromPending ? *p : *c;
        if (fromPending && c != values_.end() && c->first == p->first) ++c;  // the pending write wins
        if (!std::holds_alternative<std::monostate>(value)) f(key, text(value));
        if (fromPending)
            ++p;
        else
            ++c;
    }
}

// writeOut() copies the hook under the same lock, so a replacement takes effect from the next
// write-out, not one already running.
void Store::setCommitHook(std::function<void(uint64_t)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

bool Store::flush() {
    const bool toDisk = writer_.joinable() || writerReady_;
    if (pending_.empty()) return path_.empty() || (toDisk && !refused_);
    // Values are copied here because the map itself is moved into the queue below; reads then see
    // the new state without waiting for the disk.
    for (auto& [k, v] : pending_) {
        if (std::holds_alternative<std::monostate>(v))
            values_.erase(k);
        else
            values_[k] = v;
    }
    // The number travels with the batch and later becomes writtenCount(). It also rises when there
    // is no file.
    ++commits_;
    if (!toDisk) {
        // No file (in-memory store, or a profile left alone this run): the values live for this run.
        pending_.clear();
        return path_.empty();
    }
    {
        std::unique_lock lock(mutex_);
        queue_.emplace_back(commits_, std::move(pending_));
        if (!kWriterThread) writeOut(lock);
    }
    pending_.clear();
    wake_.notify_one();
    // With a writer thread this tells of earlier commits, as the batch just queued may not have
    // been tried yet. waitUntilWritten() gives the answer for it.
    return !refused_;
}

bool Store::waitUntilWritten() {
    if (!writer_.joinable()) return path_.empty() || (writerReady_ && !refused_);
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: writeOut() empties it before the commit begins, and writing_
    // covers that gap.
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return !refused_;
}

void Store::writerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // The queue is looked at before stop_, so batches handed over by the destructor's flush()
        // are written before the thread ends.
        if (!queue_.empty())
            writeOut(lock);
        else if (stop_) {
            // A last try at exit for what the disk refused before.
            if (!unwritten_.empty()) writeOut(lock);
            return;
        }
    }
}

// Must be entered with the lock held and returns with it held, but releases it during the commit
// so that flush() does not wait for the disk.
void Store::writeOut(std::unique_lock<std::mutex>& lock) {
    auto batches = std::move(queue_);
    queue_.clear();
    writing_ = true;
    auto hook = hook_;
    lock.unlock();
    // Batches queued while the last commit ran go in together: later values win, as they would
    // one after the other, and the file only ever holds whole flushes.
    for (auto& [seq, writes] : batches) {
        // If batch 4 sets a to 1 and batch 5 sets it to 2, one commit writes 2 and written_ goes
        // straight to 5. Values refused earlier are still in this map and are overridden the same
        // way.
        for (auto& [k, v] : writes) unwritten_[k] = std::move(v);
        unwrittenSeq_ = seq;
    }
    std::string why;
    if (commit(unwritten_, why)) {
        unwritten_.clear();
        written_ = unwrittenSeq_;
        if (refused_) log::infof("store: '{}' is written again", path_);
        refused_ = false;
        refusedLogged_ = false;
        // Runs without the mutex and after written_ is updated, so the hook can read the new
        // count. In a build without threads it runs inside flush().
        if (hook) hook(unwrittenSeq_);
    } else {
        refused_ = true;
        if (!refusedLogged_)
            log::errorf(
                "store: '{}' cannot be written just now ({}); playing on from memory, retrying at the next save", path_,
                why);
        refusedLogged_ = true;
    }
    lock.lock();
    writing_ = false;
    idle_.notify_all();
}

// All or nothing: on false the transaction has not been kept, and the caller holds on to the
// writes for another try.
bool Store::commit(const Writes& writes, std::string& why) {
    if (!db_) {
        // The file could not be created at start: try again now.
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            why = sqlite3_errstr(rc);
            // SQLite usually hands out a connection even when opening fails, and it has to be
            // closed too.
            sqlite3_close(db_);
            db_ = nullptr;
            return false;
        }
        sqlite3_busy_timeout(db_, 2000);
    }
    if (!readyForWrites_ && !prepareForWrites(why)) return false;
    if (writes.empty()) return true;
    // Takes the write lock at once, so a file locked elsewhere is noticed here and not halfway
    // through the rows.
    if (exec(db_, "BEGIN IMMEDIATE", why) != SQLITE_OK) return false;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", -1, &put,
                                 nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK;
    for (auto it = writes.begin(); ok && it != writes.end(); ++it) {
        const std::string& k = it->first;
        const Value& v = it->second;
        sqlite3_stmt* st = std::holds_alternative<std::monostate>(v) ? del : put;
        // A statement that has been stepped must be reset before it can be bound again for the
        // next key.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        sqlite3_bind_text(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int>(&v)) {
            sqlite3_bind_int(st, 2, kInt);
            sqlite3_bind_int(st, 3, *i);
        } else if (auto* f = std::get_if<float>(&v)) {
            sqlite3_bind_int(st, 2, kFloat);
            sqlite3_bind_double(st, 3, *f);
        } else if (auto* s = std::get_if<std::string>(&v)) {
            sqlite3_bind_int(st, 2, kText);
            sqlite3_bind_text(st, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    // Read before the finalize calls and the rollback, which could replace the connection's last
    // error.
    if (!ok) why = sqlite3_errmsg(db_);
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    if (!ok || exec(db_, "COMMIT", why) != SQLITE_OK) {
        std::string ignored;
        // Ends the open transaction, without which the next BEGIN would fail. Its own error goes
        // to a separate string so why keeps the original cause.
        exec(db_, "ROLLBACK", ignored);
        return false;
    }
    return true;
}

}  // namespace sl
