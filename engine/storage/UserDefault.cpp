#include "engine/storage/UserDefault.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// A lock held elsewhere is waited for this long per attempt, then the writes stay pending and
// are tried again after kRetryAfter: the frame loop never stalls on another process.
constexpr int kBusyMillis = 20;
constexpr auto kRetryAfter = std::chrono::milliseconds(1000);

struct Value {
    bool text = false;
    long long number = 0;
    std::string str;
};

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

long long fileSize(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

int primary(int rc) {
    return rc & 0xff;
}

// A path as the file name of an SQLite URI.
std::string uriPath(const std::string& p) {
    std::string out;
    for (char c : p) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Every write is its own SQLite transaction in WAL mode (a Batch makes many writes one), so it is
// visible at once, survives the process being killed, and a crash in the middle of one rolls it
// back rather than tearing the file. flush() syncs the log and checkpoints it into the main file,
// which makes what was written durable against power loss as well; a flush with nothing new
// written does nothing. Writes wait in `pending` until their transaction commits, so a lock held
// by another process delays them without losing them.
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
    std::string path;         // the store file
    bool persistent = false;  // writes reach `path` (else `db` lives in memory)
    bool dirty = false;       // written since the last flush
    int batchDepth = 0;
    bool flushWanted = false;
    std::map<std::string, Value> pending;
    Clock::time_point retryAt{};
    bool busyReported = false;
    int lastRc = SQLITE_OK;
    std::string fault;  // why the last open failed

    ~Impl() {
        retryAt = Clock::time_point{};
        commit();
        if (!pending.empty())
            log("UserDefault: %zu writes to %s were not saved: the store stayed locked by another process",
                pending.size(), path.c_str());
        close();
    }

    void close() {
        forget();
        if (get) sqlite3_finalize(get);
        if (put) sqlite3_finalize(put);
        if (version) sqlite3_finalize(version);
        get = put = version = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    bool exec(const char* sql, bool quiet = false) {
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            lastRc = rc;
            fault = err ? err : sqlite3_errstr(rc);
            if (!quiet) log("UserDefault: %s: %s", path.c_str(), fault.c_str());
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    bool prepare(const char* sql, sqlite3_stmt** st) {
        int rc = sqlite3_prepare_v2(db, sql, -1, st, nullptr);
        if (rc != SQLITE_OK) {
            lastRc = rc;
            fault = sqlite3_errmsg(db);
        }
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
            if (!ok) {
                lastRc = SQLITE_CORRUPT;
                fault = "the integrity check fails";
            }
        } else {
            lastRc = rc;
            fault = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
        return ok;
    }

    // The table must be exactly (key TEXT PRIMARY KEY, value): anything else (a view, other
    // columns) would fail every read or write. Creates the table when there is none.
    enum class Schema { Ok, Wrong, Failed };
    Schema checkSchema() {
        sqlite3_stmt* st = nullptr;
        if (!prepare("SELECT type FROM sqlite_master WHERE name = 'settings'", &st)) return Schema::Failed;
        int rc = sqlite3_step(st);
        std::string type = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                               ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                               : "";
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            lastRc = rc;
            fault = sqlite3_errmsg(db);
            return Schema::Failed;
        }
        if (rc == SQLITE_DONE)
            return exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value)", true)
                       ? Schema::Ok
                       : Schema::Failed;
        if (type != "table") {
            fault = "\"settings\" is a " + type + ", not a table";
            return Schema::Wrong;
        }
        if (!prepare("PRAGMA table_info(settings)", &st)) return Schema::Failed;
        std::string columns;
        bool keyIsPrimary = false;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(st, 1);
            std::string n = name ? reinterpret_cast<const char*>(name) : "";
            columns += (columns.empty() ? "" : ",") + n;
            if (n == "key") keyIsPrimary = sqlite3_column_int(st, 5) == 1;
        }
        sqlite3_finalize(st);
        if (columns != "key,value" || !keyIsPrimary) {
            fault = "the settings table has the columns (" + columns + "), not (key, value) keyed by key";
            return Schema::Wrong;
        }
        return Schema::Ok;
    }

    enum class Opened { Ok, Broken, ReadOnly, Unavailable };

    // Opens (creating when missing) the store at `file`. Broken: the file is not a sound store
    // (not a database, damaged, another schema); ReadOnly: it exists but cannot be written;
    // Unavailable: it could not be used for another reason (a missing folder, a lock held
    // elsewhere), which is no reason to move it.
    Opened open(const std::string& file) {
        path = file;
        lastRc = SQLITE_OK;
        fault.clear();
        persistent = false;
        const bool onDisk = file != ":memory:";
        if (onDisk && fileSize(file) == 0) {
            // SQLite takes an empty file for a new database and deletes its -wal: keep both.
            fault = "the file is empty";
            return Opened::Broken;
        }
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            fault = db ? sqlite3_errmsg(db) : "out of memory";
            close();
            return onDisk && exists(file) ? Opened::ReadOnly : Opened::Unavailable;
        }
        sqlite3_busy_timeout(db, kBusyMillis);
        bool ok = exec("PRAGMA journal_mode=WAL", true) && exec("PRAGMA synchronous=NORMAL", true) &&
                  quickCheckPasses();
        Schema schema = ok ? checkSchema() : Schema::Failed;
        ok = schema == Schema::Ok && prepare("SELECT value FROM settings WHERE key = ?1", &get) &&
             prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", &put) &&
             prepare("PRAGMA data_version", &version);
        if (ok && onDisk && sqlite3_db_readonly(db, "main") == 1) {
            ok = false;
            lastRc = SQLITE_READONLY;
            fault = "the file is read-only";
        }
        if (ok) {
            persistent = onDisk;
            return Opened::Ok;
        }
        const int p = primary(lastRc);
        close();
        if (schema == Schema::Wrong || p == SQLITE_NOTADB || p == SQLITE_CORRUPT) return Opened::Broken;
        if (onDisk && exists(file) && p != SQLITE_BUSY && p != SQLITE_LOCKED) return Opened::ReadOnly;
        return Opened::Unavailable;
    }

    // Moves a broken store (and its log files) to the first free "<file>.corrupt-N"; returns the
    // new name, "" when it could not be moved (it is then removed).
    static std::string moveAside(const std::string& file, const std::string& why) {
        if (!exists(file)) return "";
        std::string target;
        for (int n = 1;; ++n) {
            target = file + ".corrupt-" + std::to_string(n);
            if (!exists(target)) break;
        }
        if (std::rename(file.c_str(), target.c_str()) != 0) {
            log("UserDefault: cannot move the broken store %s aside; removing it", file.c_str());
            std::remove(file.c_str());
            target.clear();
        } else {
            log("UserDefault: the settings store %s was unusable (%s); moved it to %s and started afresh",
                file.c_str(), why.c_str(), target.c_str());
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            std::string side = file + suffix;
            if (exists(side) && (target.empty() || std::rename(side.c_str(), (target + suffix).c_str()) != 0))
                std::remove(side.c_str());
        }
        return target;
    }

    // Copies every (key, value) row that `file` still offers into the open store; the number
    // copied, or -1 when the file offers none. Reading only: the file is never changed.
    int copyFrom(const std::string& file, bool replace) {
        sqlite3* src = nullptr;
        const std::string uri = "file:" + uriPath(file) + "?mode=ro";
        int rc = sqlite3_open_v2(uri.c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        sqlite3_stmt* rows = nullptr;
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(src, "SELECT key, value FROM settings WHERE key IS NOT NULL", -1, &rows,
                                    nullptr);
        if (rc != SQLITE_OK) {
            // Without write access to its folder a store in WAL mode opens only as immutable,
            // which reads the main file alone.
            if (rows) sqlite3_finalize(rows);
            rows = nullptr;
            sqlite3_close(src);
            src = nullptr;
            const std::string frozen = "file:" + uriPath(file) + "?mode=ro&immutable=1";
            rc = sqlite3_open_v2(frozen.c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_prepare_v2(src, "SELECT key, value FROM settings WHERE key IS NOT NULL", -1,
                                        &rows, nullptr);
        }
        int copied = -1;
        if (rc == SQLITE_OK) {
            copied = 0;
            sqlite3_stmt* ins = nullptr;
            sqlite3_prepare_v2(db,
                               replace ? "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)"
                                       : "INSERT OR IGNORE INTO settings (key, value) VALUES (?1, ?2)",
                               -1, &ins, nullptr);
            exec("BEGIN", true);
            while (ins && sqlite3_step(rows) == SQLITE_ROW) {
                sqlite3_reset(ins);
                sqlite3_bind_value(ins, 1, sqlite3_column_value(rows, 0));
                sqlite3_bind_value(ins, 2, sqlite3_column_value(rows, 1));
                if (sqlite3_step(ins) == SQLITE_DONE) ++copied;
            }
            exec("COMMIT", true);
            if (ins) sqlite3_finalize(ins);
        }
        if (rows) sqlite3_finalize(rows);
        sqlite3_close(src);
        return copied;
    }

    // An empty store file beside a log that holds its pages (the main file lost, the log not):
    // a stand-in first page in WAL format lets SQLite read the pages back from the log. The
    // values copied, or -1 when the log offers none.
    int recoverFromLog(const std::string& aside) {
        const std::string wal = aside + "-wal";
        std::FILE* f = std::fopen(wal.c_str(), "rb");
        if (!f) return -1;
        unsigned char h[12] = {};
        const bool read = std::fread(h, 1, sizeof h, f) == sizeof h;
        std::fclose(f);
        auto be32 = [&](int at) {
            return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) |
                   h[at + 3];
        };
        const uint32_t magic = be32(0), pageSize = be32(8);
        if (!read || (magic != 0x377f0682 && magic != 0x377f0683) || pageSize < 512 || pageSize > 65536 ||
            (pageSize & (pageSize - 1)))
            return -1;
        std::string page(pageSize, '\0');
        page.replace(0, 16, std::string("SQLite format 3\0", 16));
        const uint32_t stored = pageSize == 65536 ? 1 : pageSize;
        page[16] = char(stored >> 8), page[17] = char(stored & 0xff);
        page[18] = page[19] = 2;  // WAL format
        page[21] = 64, page[22] = 32, page[23] = 32;
        page[31] = 1;                // one page
        page[47] = 4, page[59] = 1;  // schema format 4, UTF-8
        page[100] = 0x0D;            // an empty table leaf
        page[105] = char((pageSize == 65536 ? 0 : pageSize) >> 8), page[106] = char(pageSize & 0xff);
        const std::string stand = aside + ".recover";
        bool ok = false;
        if (std::FILE* out = std::fopen(stand.c_str(), "wb")) {
            ok = std::fwrite(page.data(), 1, page.size(), out) == page.size();
            ok = std::fclose(out) == 0 && ok;
        }
        int copied = -1;
        if (ok) {
            // The log is copied, never moved: the store kept aside stays as it was found.
            std::FILE* in = std::fopen(wal.c_str(), "rb");
            std::FILE* out = std::fopen((stand + "-wal").c_str(), "wb");
            char buf[65536];
            size_t n;
            while (in && out && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
                ok = std::fwrite(buf, 1, n, out) == n && ok;
            if (in) std::fclose(in);
            if (out) ok = std::fclose(out) == 0 && ok;
            if (ok) copied = copyFrom(stand, true);
        }
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((stand + suffix).c_str());
        return copied;
    }

    void openMemory() {
        close();
        open(":memory:");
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
            const std::string why = fault;
            const std::string aside = moveAside(file, why);
            if (open(file) == Opened::Ok) {
                // A store of another schema may still hold the profile: carry it over.
                // (An empty file holds nothing but its log may; opening it would let SQLite drop that.)
                const bool empty = !aside.empty() && fileSize(aside) == 0;
                const int copied = aside.empty() ? -1 : empty ? recoverFromLog(aside) : copyFrom(aside, true);
                if (copied > 0)
                    log("UserDefault: took %d values over from %s%s", copied, aside.c_str(),
                        empty ? "-wal" : "");
                return;
            }
        }
        if (first == Opened::ReadOnly) {
            // Readable but not writable: play on with the profile it holds, in memory.
            const std::string why = fault;
            openMemory();
            const int copied = copyFrom(file, true);
            path = file;
            log("UserDefault: %s cannot be written (%s); playing on with the %d values it holds, nothing "
                "more will be saved this run",
                file.c_str(), why.c_str(), copied < 0 ? 0 : copied);
            return;
        }
        // The save folder itself is unusable: keep the game running on a store that lives in memory.
        log("UserDefault: %s is unavailable (%s); settings will not be saved this run", file.c_str(),
            fault.c_str());
        openMemory();
        path = file;
    }

    // The writes that could not reach the file stop being tried: the rest of the run plays on a
    // copy in memory, with everything read or written so far.
    void fallBackToMemory(const std::string& why) {
        log("UserDefault: %s cannot be written (%s); playing on with what it holds, nothing more will be "
            "saved this run",
            path.c_str(), why.c_str());
        const std::string file = path;
        close();
        open(":memory:");
        path = file;
        copyFrom(file, true);
    }

    // Writes every pending value in one transaction. Nothing is lost when it fails: a lock keeps
    // them pending for a later attempt, any other failure moves the store into memory.
    void commit() {
        if (pending.empty() || !put) return;
        if (persistent && Clock::now() < retryAt) return;
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (auto it = pending.begin(); rc == SQLITE_OK && it != pending.end(); ++it) {
            sqlite3_reset(put);
            sqlite3_bind_text(put, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
            if (it->second.text)
                sqlite3_bind_text(put, 2, it->second.str.data(), static_cast<int>(it->second.str.size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(put, 2, it->second.number);
            rc = sqlite3_step(put);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            sqlite3_reset(put);
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            pending.clear();
            if (busyReported)
                log("UserDefault: %s is free again; the waiting writes are saved", path.c_str());
            busyReported = false;
            return;
        }
        const std::string why = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        const int p = primary(rc);
        if (p == SQLITE_BUSY || p == SQLITE_LOCKED) {
            retryAt = Clock::now() + kRetryAfter;
            if (!busyReported)
                log("UserDefault: %s is locked by another process; writes wait and are tried again",
                    path.c_str());
            busyReported = true;
            return;
        }
        std::map<std::string, Value> keep;
        keep.swap(pending);
        fallBackToMemory(why);
        pending.swap(keep);
        commit();
    }

    // The pending value of `key`, or null.
    const Value* waiting(const std::string& key) const {
        auto it = pending.find(key);
        return it == pending.end() ? nullptr : &it->second;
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

    void store(const std::string& key, Value v) {
        auto cached = cache.find(key);
        if (cached != cache.end()) {
            if (cached->second) sqlite3_value_free(cached->second);
            cache.erase(cached);
        }
        pending[key] = std::move(v);
        dirty = true;
        if (batchDepth == 0) commit();
    }

    void flush() {
        if (batchDepth > 0) {
            flushWanted = true;
            return;
        }
        commit();
        if (!db || !dirty || !persistent || !pending.empty()) return;
        dirty = false;
        // A checkpoint syncs the log first, then copies into the main file what no reader still
        // needs; the sync alone makes every write so far durable, so a passive one is enough and
        // never waits for another process sharing the save folder.
        int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            log("UserDefault: flushing %s failed: %s", path.c_str(), sqlite3_errmsg(db));
    }
};

namespace {

long long textNumber(const std::string& s) {
    return std::strtoll(s.c_str(), nullptr, 10);
}

int clampInt(long long v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
}  // namespace

UserDefault::UserDefault() : impl_(new Impl) {
    impl_->start();
}

UserDefault::~UserDefault() {
    delete impl_;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    if (const Value* w = impl_->waiting(key)) return (w->text ? textNumber(w->str) : w->number) != 0;
    const sqlite3_value* found = impl_->find(key);
    if (!found) return defaultValue;
    return sqlite3_value_int64(const_cast<sqlite3_value*>(found)) != 0;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    if (const Value* w = impl_->waiting(key)) return clampInt(w->text ? textNumber(w->str) : w->number);
    const sqlite3_value* found = impl_->find(key);
    if (!found) return defaultValue;
    // A value another program stored beyond the range of an int reads as the nearest int.
    return clampInt(sqlite3_value_int64(const_cast<sqlite3_value*>(found)));
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    if (const Value* w = impl_->waiting(key)) return w->text ? w->str : std::to_string(w->number);
    auto* found = const_cast<sqlite3_value*>(impl_->find(key));
    if (!found) return defaultValue;
    const unsigned char* text = sqlite3_value_text(found);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_value_bytes(found)))
                : std::string();
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    Value v;
    v.number = value ? 1 : 0;
    impl_->store(key, std::move(v));
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    Value v;
    v.number = value;
    impl_->store(key, std::move(v));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    Value v;
    v.text = true;
    v.str = value;
    impl_->store(key, std::move(v));
}

bool UserDefault::hasKey(const std::string& key) {
    return impl_->waiting(key) || impl_->find(key) != nullptr;
}

void UserDefault::setMemoryOnly(bool memoryOnly) {
    Impl::memoryOnly = memoryOnly;
}

void UserDefault::flush() {
    impl_->flush();
}

bool UserDefault::isPersistent() const {
    return impl_->persistent;
}

size_t UserDefault::pendingWrites() const {
    return impl_->pending.size();
}

UserDefault::Batch::Batch() {
    ++getInstance()->impl_->batchDepth;
}

UserDefault::Batch::~Batch() {
    UserDefault::Impl* impl = getInstance()->impl_;
    if (--impl->batchDepth > 0) return;
    impl->commit();
    if (impl->flushWanted) {
        impl->flushWanted = false;
        impl->flush();
    }
}

}  // namespace engine
