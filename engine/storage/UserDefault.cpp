#include "engine/storage/UserDefault.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// A lock held elsewhere is waited for this long per attempt, then the writes stay pending and
// are tried again after kRetryAfter: the frame loop never stalls on another process. Opening
// waits a little longer (kLaunchWait), which rides out another copy of the game saving.
constexpr int kBusyMillis = 20;
constexpr auto kRetryAfter = std::chrono::milliseconds(1000);
constexpr auto kLaunchWait = std::chrono::milliseconds(500);

using Value = UserDefault::StoredValue;

Value numberValue(long long n) {
    Value v;
    v.present = true;
    v.number = n;
    return v;
}

Value textValue(const std::string& s) {
    Value v;
    v.present = true;
    v.text = true;
    v.str = s;
    return v;
}

// A stored SQLite value as a Value: text and blobs as text, everything else as a number.
Value fromSqlite(sqlite3_value* sv) {
    if (!sv) return Value();
    const int type = sqlite3_value_type(sv);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const unsigned char* t = sqlite3_value_text(sv);
        return textValue(
            t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(sv)))
              : std::string());
    }
    return numberValue(sqlite3_value_int64(sv));
}

void bindValue(sqlite3_stmt* st, int at, const Value& v) {
    if (v.text)
        sqlite3_bind_text(st, at, v.str.data(), static_cast<int>(v.str.size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_int64(st, at, v.number);
}

// An identifier read from a foreign file, quoted so it can only ever name a column.
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

bool sameName(const std::string& a, const char* b) {
    return sqlite3_stricmp(a.c_str(), b) == 0;
}

// A few keys for a log line: "A, B, C and 4 more".
template <class Map>
std::string someKeys(const Map& m) {
    std::string out;
    size_t n = 0;
    for (const auto& kv : m) {
        if (n == 8) {
            out += " and " + std::to_string(m.size() - n) + " more";
            break;
        }
        out += (n++ ? ", " : "") + kv.first;
    }
    return out;
}

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

long long fileSize(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool readWhole(const std::string& p, std::string& out) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool writeWhole(const std::string& p, const std::string& data) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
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
//
// A store locked at launch is shown from a copy in memory of what can still be read of it (the
// file through a reader, else its main file alone); every key this run writes meanwhile is noted
// with the value it had, and when the file opens those keys are written onto it (through the
// merge rule where the file's value is no longer the one the run started from).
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
    std::string fault;     // why the last open failed
    std::string copyNote;  // why the last copyFrom found nothing to copy

    // While the file is locked at launch: `db` is the copy in memory and `changes` the keys
    // written since, with the value each had before (base) and the first one written.
    struct Change {
        Value base, first;
    };
    bool waitingToOpen = false;
    bool standIn = false;  // nothing of the file could be read: the copy started empty
    std::map<std::string, Change> changes;

    ~Impl() {
        finish();
        close();
    }

    struct Handles {
        sqlite3* db;
        sqlite3_stmt *get, *put, *version;
    };
    Handles take() {
        forget();
        Handles h{db, get, put, version};
        db = nullptr;
        get = put = version = nullptr;
        return h;
    }
    void restore(const Handles& h) {
        close();
        db = h.db, get = h.get, put = h.put, version = h.version;
        cachedVersion = -1;
    }
    static void closeHandles(const Handles& h) {
        for (sqlite3_stmt* st : {h.get, h.put, h.version})
            if (st) sqlite3_finalize(st);
        if (h.db) sqlite3_close(h.db);
    }

    void close() {
        forget();
        closeHandles(take());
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
    // columns) would fail every read or write. Missing: an empty database, where the table is
    // made; a database of something else (other tables, no settings) is Wrong, never written to.
    enum class Schema { Ok, Missing, Wrong, Failed };
    Schema checkSchema() {
        sqlite3_stmt* st = nullptr;
        if (!prepare("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE "
                     "'sqlite\\_%' ESCAPE '\\'",
                     &st))
            return Schema::Failed;
        std::string type, others;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            const unsigned char* n = sqlite3_column_text(st, 1);
            const std::string name = n ? reinterpret_cast<const char*>(n) : "";
            if (name == "settings")
                type = t ? reinterpret_cast<const char*>(t) : "";
            else
                others += (others.empty() ? "" : ", ") + name;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            lastRc = rc;
            fault = sqlite3_errmsg(db);
            return Schema::Failed;
        }
        if (type.empty()) {
            if (others.empty()) return Schema::Missing;
            fault = "it is another program's database (tables " + others + "), not a settings store";
            return Schema::Wrong;
        }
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

    enum class Opened { Ok, Broken, ReadOnly, Locked, Unavailable };

    // Opens (creating when missing) the store at `file`. Broken: the file is not a sound store
    // (not a database or not a file at all, damaged, another schema, another program's data);
    // ReadOnly: it exists but cannot be written; Locked: another process holds a lock that keeps
    // it from being opened now; Unavailable: it could not be used for another reason (a missing
    // folder). Only a Broken store is moved.
    Opened open(const std::string& file) {
        path = file;
        lastRc = SQLITE_OK;
        fault.clear();
        persistent = false;
        const bool onDisk = file != ":memory:";
        struct stat st;
        if (onDisk && stat(file.c_str(), &st) == 0) {
            // A folder, a pipe or a device under the store's name: SQLite could only fail on it
            // (or, for a pipe, wait for ever).
            if (!S_ISREG(st.st_mode)) {
                fault = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
                return Opened::Broken;
            }
            if (st.st_size == 0) {
                // SQLite takes an empty file for a new database and deletes its -wal: keep both.
                fault = "the file is empty";
                return Opened::Broken;
            }
        }
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            fault = db ? sqlite3_errmsg(db) : "out of memory";
            close();
            return onDisk && exists(file) ? Opened::ReadOnly : Opened::Unavailable;
        }
        sqlite3_busy_timeout(db, kBusyMillis);
        // Only read until the file is known to be a settings store: switching the journal mode
        // or making the table would write into whatever it is.
        const Schema schema = quickCheckPasses() ? checkSchema() : Schema::Failed;
        bool ok = (schema == Schema::Ok || schema == Schema::Missing) &&
                  exec("PRAGMA journal_mode=WAL", true) && exec("PRAGMA synchronous=NORMAL", true);
        if (ok && schema == Schema::Missing)
            ok = exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value)", true);
        ok = ok && prepare("SELECT value FROM settings WHERE key = ?1", &get) &&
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
        if (p == SQLITE_BUSY || p == SQLITE_LOCKED) return Opened::Locked;
        if (onDisk && exists(file)) return Opened::ReadOnly;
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

    // The query reading (key, value) rows from the settings table of `src`: its columns "key"
    // and "value", else "k" and "v", else the key column and the one other column of a table of
    // two. "" with `copyNote` set when the table holds no values; "" alone when it could not
    // be read.
    std::string rowsQuery(sqlite3* src) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(src, "PRAGMA table_info(settings)", -1, &st, nullptr) != SQLITE_OK) return "";
        std::vector<std::string> names;
        std::string primaryKey;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* n = sqlite3_column_text(st, 1);
            names.push_back(n ? reinterpret_cast<const char*>(n) : "");
            if (sqlite3_column_int(st, 5) == 1) primaryKey = names.back();
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return "";
        if (names.empty()) {
            copyNote = "it has no settings table";
            return "";
        }
        auto named = [&](const char* a, const char* b) -> std::string {
            for (const char* want : {a, b})
                for (const std::string& n : names)
                    if (sameName(n, want)) return n;
            return "";
        };
        std::string key = named("key", "k"), value = named("value", "v");
        if (key.empty()) key = !primaryKey.empty() ? primaryKey : names[0];
        if (value.empty() && names.size() == 2) value = names[0] == key ? names[1] : names[0];
        if (value.empty() || value == key) {
            std::string columns;
            for (const std::string& n : names) columns += (columns.empty() ? "" : ", ") + n;
            copyNote = "its settings table (" + columns + ") holds no values";
            return "";
        }
        return "SELECT " + quoted(key) + ", " + quoted(value) + " FROM settings WHERE " + quoted(key) +
               " IS NOT NULL";
    }

    // Copies every (key, value) row that `file` still offers into the open store; the number
    // copied, or -1 when the file offers none. Reading only: the file is never changed. When a
    // reader cannot get at the file (a lock, or no write access to the folder of a store in WAL
    // mode), its main file alone is read.
    int copyFrom(const std::string& file, bool replace) {
        copyNote.clear();
        for (const char* mode : {"?mode=ro", "?mode=ro&immutable=1"}) {
            sqlite3* src = nullptr;
            const std::string uri = "file:" + uriPath(file) + mode;
            sqlite3_stmt* rows = nullptr;
            int rc = sqlite3_open_v2(uri.c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            const std::string query = rc == SQLITE_OK ? rowsQuery(src) : "";
            if (!query.empty()) rc = sqlite3_prepare_v2(src, query.c_str(), -1, &rows, nullptr);
            int step = rows ? sqlite3_step(rows) : SQLITE_ERROR;
            if (step != SQLITE_ROW && step != SQLITE_DONE) {
                if (rows) sqlite3_finalize(rows);
                sqlite3_close(src);
                if (!copyNote.empty()) return -1;  // read, and it holds nothing to copy
                continue;
            }
            int copied = 0;
            sqlite3_stmt* ins = nullptr;
            sqlite3_prepare_v2(db,
                               replace ? "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)"
                                       : "INSERT OR IGNORE INTO settings (key, value) VALUES (?1, ?2)",
                               -1, &ins, nullptr);
            exec("BEGIN", true);
            // What was read before a damaged page stops the reading is kept.
            for (; ins && step == SQLITE_ROW; step = sqlite3_step(rows)) {
                sqlite3_reset(ins);
                sqlite3_bind_value(ins, 1, sqlite3_column_value(rows, 0));
                sqlite3_bind_value(ins, 2, sqlite3_column_value(rows, 1));
                if (sqlite3_step(ins) == SQLITE_DONE) ++copied;
            }
            exec("COMMIT", true);
            if (ins) sqlite3_finalize(ins);
            sqlite3_finalize(rows);
            sqlite3_close(src);
            return copied;
        }
        return -1;
    }

    // The first page of an empty settings store of `pageSize` bytes in WAL format, made by
    // SQLite itself: its schema names the table at page 2 and its key index at page 3, as in
    // every store this code creates. "" when it cannot be made.
    static std::string schemaPage(uint32_t pageSize, const std::string& scratch) {
        std::remove(scratch.c_str());
        sqlite3* s = nullptr;
        const std::string sql = "PRAGMA page_size=" + std::to_string(pageSize) +
                                "; CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);";
        bool ok = sqlite3_open(scratch.c_str(), &s) == SQLITE_OK &&
                  sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(s);
        std::string file;
        ok = ok && readWhole(scratch, file) && file.size() >= pageSize;
        for (const char* suffix : {"", "-journal"}) std::remove((scratch + suffix).c_str());
        if (!ok) return "";
        std::string page = file.substr(0, pageSize);
        page[18] = page[19] = 2;  // WAL format
        return page;
    }

    // The (key, value) rows of the table leaf pages in the committed part of a store's log, the
    // most recently written page first: what is left of a table whose other pages (its root
    // among them) went with a lost main file, which SQLite itself then cannot walk. Frames are
    // taken only as far as their checksums hold; cells that run onto overflow pages are left out.
    static std::vector<std::pair<std::string, Value>> leafRows(const std::string& log) {
        std::vector<std::pair<std::string, Value>> rows;
        const auto* b = reinterpret_cast<const unsigned char*>(log.data());
        auto be32 = [&](size_t at) {
            return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
                   b[at + 3];
        };
        const bool bigEndian = (be32(0) & 1) != 0;
        const uint32_t pageSize = be32(8);
        auto word = [&](size_t at) {
            return bigEndian ? be32(at)
                             : uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
                                   (uint32_t(b[at + 3]) << 24);
        };
        uint32_t s0 = 0, s1 = 0;
        auto sum = [&](size_t at, size_t n) {
            for (size_t i = at; i + 8 <= at + n; i += 8) {
                s0 += word(i) + s1;
                s1 += word(i + 4) + s0;
            }
        };
        sum(0, 24);
        if (s0 != be32(24) || s1 != be32(28)) return rows;
        std::map<uint32_t, size_t> latest, committed;  // page -> offset of its last frame
        for (size_t at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize) {
            if (log.compare(at + 8, 8, log, 16, 8) != 0) break;
            sum(at, 8);
            sum(at + 24, pageSize);
            if (s0 != be32(at + 16) || s1 != be32(at + 20)) break;
            latest[be32(at)] = at + 24;
            if (be32(at + 4) != 0) committed = latest;  // a commit frame
        }
        std::vector<size_t> pages;
        for (const auto& kv : committed)
            if (kv.first != 1 && b[kv.second] == 0x0D) pages.push_back(kv.second);
        std::sort(pages.rbegin(), pages.rend());
        auto varint = [&](size_t& at, size_t end, uint64_t& v) {
            v = 0;
            for (int i = 0; i < 9; ++i) {
                if (at >= end) return false;
                const unsigned char c = b[at++];
                if (i == 8) {
                    v = (v << 8) | c;
                    return true;
                }
                v = (v << 7) | (c & 0x7f);
                if (!(c & 0x80)) return true;
            }
            return true;
        };
        for (size_t page : pages) {
            const size_t end = page + pageSize;
            const unsigned cells = (unsigned(b[page + 3]) << 8) | b[page + 4];
            for (unsigned i = 0; i < cells && page + 8 + 2 * i + 2 <= end; ++i) {
                size_t at = page + ((size_t(b[page + 8 + 2 * i]) << 8) | b[page + 9 + 2 * i]);
                uint64_t payload = 0, rowid = 0, header = 0, keyType = 0, valueType = 0;
                if (!varint(at, end, payload) || !varint(at, end, rowid) || payload > pageSize - 35 ||
                    at + payload > end)
                    continue;
                const size_t record = at, recordEnd = at + payload;
                if (!varint(at, recordEnd, header) || !varint(at, recordEnd, keyType) ||
                    !varint(at, recordEnd, valueType) || at != record + header)
                    continue;                                    // not a record of two columns
                if (keyType < 13 || keyType % 2 == 0) continue;  // the key is text
                const size_t keyLen = (keyType - 13) / 2;
                static const int intBytes[] = {0, 1, 2, 3, 4, 6, 8};
                size_t valueLen = valueType >= 12  ? (valueType - 12) / 2
                                  : valueType <= 6 ? size_t(intBytes[valueType])
                                  : valueType == 7 ? 8
                                                   : 0;
                if (valueType == 10 || valueType == 11 || keyLen > payload || valueLen > payload ||
                    at + keyLen + valueLen != recordEnd)
                    continue;
                const std::string key(log, at, keyLen);
                at += keyLen;
                Value v;
                v.present = true;
                if (valueType >= 12) {
                    v.text = true;
                    v.str.assign(log, at, valueLen);
                } else if (valueType == 8 || valueType == 9) {
                    v.number = valueType - 8;
                } else if (valueType >= 1 && valueType <= 6) {
                    int64_t n = (b[at] & 0x80) ? -1 : 0;
                    for (size_t k = 0; k < valueLen; ++k) n = int64_t(uint64_t(n) << 8) | b[at + k];
                    v.number = n;
                } else if (valueType == 7) {
                    uint64_t bits = 0;
                    for (size_t k = 0; k < 8; ++k) bits = (bits << 8) | b[at + k];
                    double d;
                    std::memcpy(&d, &bits, sizeof d);
                    v.number = d > -9e18 && d < 9e18 ? static_cast<long long>(d) : 0;
                }
                rows.emplace_back(key, v);
            }
        }
        return rows;
    }

    // An empty store file beside a log that holds its pages (the main file lost, the log not):
    // a stand-in first page in WAL format lets SQLite read the pages back from the log. Where the
    // log has the first page too (the table was made after the last checkpoint) it replaces the
    // stand-in's; else the stand-in's schema finds the table where this store keeps it. The
    // values copied, or -1 when the log offers none.
    int recoverFromLog(const std::string& aside) {
        const std::string wal = aside + "-wal";
        std::string log;
        if (!readWhole(wal, log) || log.size() < 32) return -1;
        const auto* h = reinterpret_cast<const unsigned char*>(log.data());
        auto be32 = [&](int at) {
            return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) |
                   h[at + 3];
        };
        const uint32_t magic = be32(0), pageSize = be32(8);
        if ((magic != 0x377f0682 && magic != 0x377f0683) || pageSize < 512 || pageSize > 65536 ||
            (pageSize & (pageSize - 1)))
            return -1;
        const std::string stand = aside + ".recover";
        const std::string page = schemaPage(pageSize, stand + "-schema");
        int copied = -1;
        // The log is copied, never moved: the store kept aside stays as it was found.
        if (!page.empty() && writeWhole(stand, page) && writeWhole(stand + "-wal", log))
            copied = copyFrom(stand, true);
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((stand + suffix).c_str());
        // Rows on pages the schema could not reach; what SQLite read stays as it read it.
        sqlite3_stmt* ins = nullptr;
        if (prepare("INSERT OR IGNORE INTO settings (key, value) VALUES (?1, ?2)", &ins)) {
            exec("BEGIN", true);
            for (const auto& row : leafRows(log)) {
                sqlite3_reset(ins);
                sqlite3_bind_text(ins, 1, row.first.data(), static_cast<int>(row.first.size()),
                                  SQLITE_TRANSIENT);
                bindValue(ins, 2, row.second);
                if (sqlite3_step(ins) == SQLITE_DONE && sqlite3_changes(db) > 0)
                    copied = (copied < 0 ? 0 : copied) + 1;
            }
            exec("COMMIT", true);
            sqlite3_finalize(ins);
        }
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
        startOn(FileUtils::getInstance()->getWritablePath() + "settings.db");
    }

    void startOn(const std::string& file) {
        Opened first = open(file);
        for (const auto until = Clock::now() + kLaunchWait;
             first == Opened::Locked && Clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            first = open(file);
        }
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
                else if (!aside.empty())
                    log("UserDefault: nothing of the old profile could be read back from %s (%s); the game "
                        "starts "
                        "a new one",
                        aside.c_str(), copyNote.empty() ? "nothing readable in it" : copyNote.c_str());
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
        if (first == Opened::Locked) {
            waitForOpen(file, fault);
            return;
        }
        // The save folder itself is unusable: keep the game running on a store that lives in memory.
        log("UserDefault: %s is unavailable (%s); settings will not be saved this run", file.c_str(),
            fault.c_str());
        openMemory();
        path = file;
    }

    // The store is locked by another process: play on with what can be read of it, and open it
    // as soon as the lock ends. A fresh profile is never passed off as the player's: when nothing
    // can be read the log says the profile shown stands in for it.
    void waitForOpen(const std::string& file, const std::string& why) {
        openMemory();
        const int copied = copyFrom(file, true);
        path = file;
        waitingToOpen = true;
        standIn = copied < 0;
        retryAt = Clock::now() + kRetryAfter;
        if (standIn)
            log("UserDefault: %s is locked by another process (%s) and cannot be read; playing on a stand-in "
                "profile until the lock ends, when your own comes back with what this run changed added to "
                "it",
                file.c_str(), why.c_str());
        else
            log("UserDefault: %s is locked by another process (%s); playing on with the %d values it holds, "
                "saved with what this run changes as soon as the lock ends",
                file.c_str(), why.c_str(), copied);
    }

    // The value `key` shows now.
    Value visible(const std::string& key) {
        if (const Value* w = waiting(key)) return *w;
        return fromSqlite(const_cast<sqlite3_value*>(find(key)));
    }

    // One more attempt (at most one every kRetryAfter) to open a store that was locked at
    // launch; true once it is open, with this run's changes written onto it.
    bool tryReopen() {
        if (!waitingToOpen || batchDepth > 0 || Clock::now() < retryAt) return false;
        retryAt = Clock::now() + kRetryAfter;
        commit();
        std::map<std::string, Value> mine;
        for (const auto& c : changes) mine[c.first] = visible(c.first);
        const std::string file = path;
        const Handles copy = take();
        const Opened opened = open(file);
        std::string why = fault;
        if (opened == Opened::Ok && mergeInto(mine, &why)) {
            closeHandles(copy);
            waitingToOpen = false;
            retryAt = Clock::time_point{};
            log("UserDefault: %s is free again; %s, with the %zu values this run changed saved onto it",
                file.c_str(), standIn ? "your profile is back" : "the profile is open", changes.size());
            changes.clear();
            standIn = false;
            return true;
        }
        restore(copy);
        path = file;
        persistent = false;
        if (opened != Opened::Ok && opened != Opened::Locked) {
            // It opens no more (moved, damaged, read-only since): the run goes on in memory.
            waitingToOpen = false;
            log("UserDefault: %s can no longer be opened (%s); %zu changes of this run will not be saved",
                file.c_str(), why.c_str(), changes.size());
            changes.clear();
        }
        return false;
    }

    // Writes this run's changes onto the freshly opened file, in one transaction.
    bool mergeInto(const std::map<std::string, Value>& mine, std::string* why) {
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            *why = sqlite3_errmsg(db);
            return false;
        }
        const MergeRule& rule = UserDefault::mergeRule();
        int rc = SQLITE_OK;
        for (auto it = changes.begin(); rc == SQLITE_OK && it != changes.end(); ++it) {
            sqlite3_reset(get);
            sqlite3_bind_text(get, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(get);
            const Value theirs = rc == SQLITE_ROW ? fromSqlite(sqlite3_column_value(get, 0)) : Value();
            sqlite3_reset(get);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) break;
            rc = SQLITE_OK;
            const Value& my = mine.at(it->first);
            const Value keep = theirs == it->second.base || !rule
                                   ? my
                                   : rule(it->first, it->second.base, it->second.first, my, theirs);
            if (!keep.present || keep == theirs) continue;
            sqlite3_reset(put);
            sqlite3_bind_text(put, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
            bindValue(put, 2, keep);
            rc = sqlite3_step(put);
            sqlite3_reset(put);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            dirty = true;
            return true;
        }
        *why = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

    // The store closes: what still waits for another process's lock is waited for at most the
    // exit wait, and whatever is still not saved then is named.
    void finish() {
        const int waitMillis = UserDefault::exitWait();
        const auto until = Clock::now() + std::chrono::milliseconds(waitMillis);
        const size_t waitingWrites = waitingToOpen ? changes.size() : persistent ? pending.size() : 0;
        if (waitingWrites > 0 && waitMillis > 0)
            logAt(LogLevel::Info,
                  "UserDefault: %s is locked by another process; waiting up to %d ms to save %zu values",
                  path.c_str(), waitMillis, waitingWrites);
        while (waitingToOpen && !changes.empty()) {
            retryAt = Clock::time_point{};
            if (tryReopen() || !waitingToOpen || Clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!waitingToOpen && persistent && !pending.empty()) {
            // The busy handler waits for the lock inside the one last attempt.
            const long long left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            sqlite3_busy_timeout(db, static_cast<int>(left > kBusyMillis ? left : kBusyMillis));
        }
        retryAt = Clock::time_point{};
        commit();
        if (waitingToOpen && !changes.empty())
            log("UserDefault: %zu changes were not saved: %s stayed locked by another process: %s",
                changes.size(), path.c_str(), someKeys(changes).c_str());
        else if (persistent && !pending.empty())
            log("UserDefault: %zu writes to %s were not saved: the store stayed locked by another process: "
                "%s",
                pending.size(), path.c_str(), someKeys(pending).c_str());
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
            bindValue(put, 2, it->second);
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
        v.present = true;
        if (waitingToOpen && changes.find(key) == changes.end()) changes[key] = Change{visible(key), v};
        auto cached = cache.find(key);
        if (cached != cache.end()) {
            if (cached->second) sqlite3_value_free(cached->second);
            cache.erase(cached);
        }
        pending[key] = std::move(v);
        dirty = true;
        if (batchDepth == 0) {
            commit();
            tryReopen();
        }
    }

    void flush() {
        if (batchDepth > 0) {
            flushWanted = true;
            return;
        }
        commit();
        tryReopen();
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
    impl_->tryReopen();
    if (const Value* w = impl_->waiting(key)) return (w->text ? textNumber(w->str) : w->number) != 0;
    const sqlite3_value* found = impl_->find(key);
    if (!found) return defaultValue;
    return sqlite3_value_int64(const_cast<sqlite3_value*>(found)) != 0;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    impl_->tryReopen();
    if (const Value* w = impl_->waiting(key)) return clampInt(w->text ? textNumber(w->str) : w->number);
    const sqlite3_value* found = impl_->find(key);
    if (!found) return defaultValue;
    // A value another program stored beyond the range of an int reads as the nearest int.
    return clampInt(sqlite3_value_int64(const_cast<sqlite3_value*>(found)));
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    impl_->tryReopen();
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
    impl_->tryReopen();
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
