#include "engine/storage/UserDefault.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

// Every write is its own SQLite transaction in WAL mode, so it is visible at once, survives the
// process being killed, and a crash in the middle of one rolls it back rather than tearing the
// file. flush() syncs the log and checkpoints it into the main file, which makes what was
// written durable against power loss as well; a flush with nothing new written does nothing.
struct UserDefault::Impl {
    static inline bool memoryOnly = false;
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* version = nullptr;
    // Values read so far (null: the key is absent), so the game can ask for a value as often as
    // it likes. A write of this connection drops its key; a commit by another connection on the
    // same file changes the data version, which drops them all.
    std::unordered_map<std::string, sqlite3_value*> cache;
    long long cachedVersion = -1;
    std::string path;
    bool dirty = false;  // written since the last flush

    ~Impl() { close(); }

    void close() {
        forget();
        if (get) sqlite3_finalize(get);
        if (put) sqlite3_finalize(put);
        if (version) sqlite3_finalize(version);
        get = put = version = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    int lastRc = SQLITE_OK;

    bool exec(const char* sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            lastRc = rc;
            log("UserDefault: %s: %s", path.c_str(), err ? err : sqlite3_errstr(rc));
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    bool prepare(const char* sql, sqlite3_stmt** st) {
        int rc = sqlite3_prepare_v2(db, sql, -1, st, nullptr);
        if (rc != SQLITE_OK) lastRc = rc;
        return rc == SQLITE_OK;
    }

    bool quickCheckPasses() {
        sqlite3_stmt* st = nullptr;
        if (!prepare("PRAGMA quick_check", &st)) return false;
        bool ok = false;
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
            if (!ok) lastRc = SQLITE_CORRUPT;
        } else {
            lastRc = rc;
        }
        sqlite3_finalize(st);
        return ok;
    }

    enum class Opened { Ok, Broken, Unavailable };

    // Opens (creating when missing) the store at `file`. Broken: the file is not a sound store
    // (not a database, or damaged); Unavailable: it could not be used for another reason (a
    // read-only or missing folder, a lock held elsewhere), which is no reason to move it.
    Opened open(const std::string& file) {
        path = file;
        lastRc = SQLITE_OK;
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            log("UserDefault: cannot open %s: %s", file.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
            close();
            return Opened::Unavailable;
        }
        sqlite3_busy_timeout(db, 2000);
        bool ok = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") && quickCheckPasses() &&
                  exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value)") &&
                  prepare("SELECT value FROM settings WHERE key = ?1", &get) &&
                  prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", &put) &&
                  prepare("PRAGMA data_version", &version);
        if (ok) return Opened::Ok;
        int primary = lastRc & 0xff;
        bool broken = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
        log("UserDefault: %s is %s: %s", file.c_str(), broken ? "not a usable settings store" : "unavailable",
            sqlite3_errstr(lastRc));
        close();
        return broken ? Opened::Broken : Opened::Unavailable;
    }

    static bool exists(const std::string& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0;
    }

    // Moves a broken store (and its log files) to the first free "<file>.corrupt-N".
    static void moveAside(const std::string& file) {
        if (!exists(file)) return;
        std::string target;
        for (int n = 1;; ++n) {
            target = file + ".corrupt-" + std::to_string(n);
            if (!exists(target)) break;
        }
        if (std::rename(file.c_str(), target.c_str()) != 0) {
            log("UserDefault: cannot move the broken store %s aside; removing it", file.c_str());
            std::remove(file.c_str());
        } else {
            log("UserDefault: the settings store %s was unreadable; moved it to %s and started afresh",
                file.c_str(), target.c_str());
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            std::string side = file + suffix;
            if (exists(side) && std::rename(side.c_str(), (target + suffix).c_str()) != 0) std::remove(side.c_str());
        }
    }

    void start() {
        if (memoryOnly) {
            open(":memory:");
            return;
        }
        std::string file = FileUtils::getInstance()->getWritablePath() + "settings.db";
        Opened first = open(file);
        if (first == Opened::Ok) return;
        if (first == Opened::Broken) {
            moveAside(file);
            if (open(file) == Opened::Ok) return;
        }
        // The save folder itself is unusable: keep the game running on a store that lives in memory.
        log("UserDefault: settings will not be saved this run");
        open(":memory:");
    }

    void forget() {
        for (auto& kv : cache)
            if (kv.second) sqlite3_value_free(kv.second);
        cache.clear();
    }

    // The stored value of `key`, null when there is none (or it cannot be read).
    const sqlite3_value* find(const std::string& key) {
        if (!get) return nullptr;
        if (version && sqlite3_step(version) == SQLITE_ROW) {
            const long long v = sqlite3_column_int64(version, 0);
            if (v != cachedVersion) {
                forget();
                cachedVersion = v;
            }
        }
        if (version) sqlite3_reset(version);
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        sqlite3_reset(get);
        sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(get);
        sqlite3_value* value = nullptr;
        if (rc == SQLITE_ROW) {
            value = sqlite3_value_dup(sqlite3_column_value(get, 0));
            if (!value) {
                sqlite3_reset(get);
                return nullptr;
            }
        } else if (rc != SQLITE_DONE) {
            log("UserDefault: reading \"%s\" failed: %s", key.c_str(), sqlite3_errmsg(db));
            sqlite3_reset(get);
            return nullptr;
        }
        sqlite3_reset(get);
        cache[key] = value;
        return value;
    }

    template <class Bind>
    void store(const std::string& key, Bind bindValue) {
        if (!put) return;
        sqlite3_reset(put);
        sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        bindValue(put);
        dirty = true;
        auto it = cache.find(key);
        if (it != cache.end()) {
            if (it->second) sqlite3_value_free(it->second);
            cache.erase(it);
        }
        if (sqlite3_step(put) != SQLITE_DONE)
            log("UserDefault: writing \"%s\" failed: %s", key.c_str(), sqlite3_errmsg(db));
        sqlite3_reset(put);
    }
};

namespace {
UserDefault* g_instance = nullptr;
}

UserDefault* UserDefault::getInstance() {
    if (!g_instance) g_instance = new UserDefault();
    return g_instance;
}

void UserDefault::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void UserDefault::setMemoryOnly(bool memoryOnly) { Impl::memoryOnly = memoryOnly; }

UserDefault::UserDefault() : impl_(new Impl) { impl_->start(); }

UserDefault::~UserDefault() { delete impl_; }

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const sqlite3_value* found = impl_->find(key);
    if (!found) return defaultValue;
    return sqlite3_value_int64(const_cast<sqlite3_value*>(found)) != 0;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const sqlite3_value* found = impl_->find(key);
    if (!found) return defaultValue;
    return static_cast<int>(sqlite3_value_int64(const_cast<sqlite3_value*>(found)));
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    auto* found = const_cast<sqlite3_value*>(impl_->find(key));
    if (!found) return defaultValue;
    const unsigned char* text = sqlite3_value_text(found);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(found)))
                : std::string();
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    impl_->store(key, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value ? 1 : 0); });
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    impl_->store(key, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value); });
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    impl_->store(key, [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool UserDefault::hasKey(const std::string& key) { return impl_->find(key) != nullptr; }

void UserDefault::flush() {
    if (!impl_->db || !impl_->dirty || Impl::memoryOnly) return;
    impl_->dirty = false;
    // A checkpoint syncs the log first, then copies into the main file what no reader still
    // needs; the sync alone makes every write so far durable, so a passive one is enough and
    // never waits for another process sharing the save folder.
    int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        log("UserDefault: flushing %s failed: %s", impl_->path.c_str(), sqlite3_errmsg(impl_->db));
}

}  // namespace engine
