#include "engine/store/store.h"

#include "engine/core/log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <filesystem>

namespace sl {

namespace {
Store* g_store = nullptr;

// Types as stored; the column keeps SQLite's own typing honest for tools that read the file.
enum : int { kInt = 1, kFloat = 2, kText = 3 };

bool exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        log::errorf("store: '{}' failed: {}", sql, msg ? msg : "?");
        sqlite3_free(msg);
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

void setStore(Store* s) { g_store = s; }

Store::Store() = default;

Store::Store(std::string path) : path_(std::move(path)) {
    if (!open()) {
        // A file that is not a store (torn, corrupt, another program's) is kept for inspection
        // and the player starts fresh instead of losing the game to a crash loop.
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        values_.clear();
        std::error_code ec;
        std::string aside;
        for (int n = 1; n < 1000; ++n) {
            aside = path_ + ".corrupt-" + std::to_string(n);
            if (!std::filesystem::exists(aside)) break;
        }
        std::filesystem::rename(path_, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
        log::errorf("store: '{}' could not be read as a store; moved aside to '{}', starting a fresh one", path_,
                    aside);
        if (!open()) {
            log::errorf("store: '{}' cannot be created; progress will not be kept this run", path_);
            if (db_) sqlite3_close(db_);
            db_ = nullptr;
        }
    }
}

Store::~Store() {
    if (!pending_.empty()) flush();
    if (db_) sqlite3_close(db_);
    if (g_store == this) g_store = nullptr;
}

bool Store::open() {
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db_, 2000);
    // quick_check reads every page: a torn or overwritten file fails here, not mid-game.
    sqlite3_stmt* st = nullptr;
    bool healthy = false;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* r = sqlite3_column_text(st, 0);
        healthy = r && std::string(reinterpret_cast<const char*>(r)) == "ok";
    }
    sqlite3_finalize(st);
    if (!healthy) return false;
    if (!exec(db_, "PRAGMA journal_mode=WAL") || !exec(db_, "PRAGMA synchronous=FULL") ||
        !exec(db_, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                   "value NOT NULL)"))
        return false;
    loadAll();
    return true;
}

void Store::loadAll() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv", -1, &st, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        switch (sqlite3_column_int(st, 1)) {
            case kInt: values_[key] = sqlite3_column_int(st, 2); break;
            case kFloat: values_[key] = static_cast<float>(sqlite3_column_double(st, 2)); break;
            case kText: {
                const unsigned char* t = sqlite3_column_text(st, 2);
                values_[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
                break;
            }
            default: break;
        }
    }
    sqlite3_finalize(st);
}

std::optional<Store::Value> Store::lookup(std::string_view key) const {
    if (auto it = pending_.find(key); it != pending_.end()) {
        if (std::holds_alternative<std::monostate>(it->second)) return std::nullopt;
        return it->second;
    }
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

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

void Store::setInt(std::string_view key, int value) { pending_[std::string(key)] = value; }
void Store::setFloat(std::string_view key, float value) { pending_[std::string(key)] = value; }
void Store::setString(std::string_view key, std::string_view value) {
    pending_[std::string(key)] = std::string(value);
}
void Store::remove(std::string_view key) { pending_[std::string(key)] = std::monostate{}; }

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

bool Store::flush() {
    if (pending_.empty()) return true;
    if (!db_) {
        // No file (in-memory store, or the disk refused at start): keep values for this run.
        for (auto& [k, v] : pending_) {
            if (std::holds_alternative<std::monostate>(v)) values_.erase(k);
            else values_[k] = v;
        }
        pending_.clear();
        ++commits_;
        return path_.empty();
    }
    if (!exec(db_, "BEGIN IMMEDIATE")) return false;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", -1, &put,
                                 nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK;
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& k = it->first;
        const Value& v = it->second;
        sqlite3_stmt* st = std::holds_alternative<std::monostate>(v) ? del : put;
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
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    if (!ok || !exec(db_, "COMMIT")) {
        log::errorf("store: writing '{}' failed: {}; the values stay pending", path_, sqlite3_errmsg(db_));
        exec(db_, "ROLLBACK");
        return false;
    }
    for (auto& [k, v] : pending_) {
        if (std::holds_alternative<std::monostate>(v)) values_.erase(k);
        else values_[k] = v;
    }
    pending_.clear();
    ++commits_;
    return true;
}

}  // namespace sl
