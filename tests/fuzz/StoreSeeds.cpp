// Writes the seed stores of the store target into the folder given: a sound store holding a
// profile, and the wrong schemas seen in the field (other columns, a view, one column). SQLite
// files are binary, so they are made at build time rather than kept in the repository.
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {
bool make(const std::string& path, const char* sql) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    char* err = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "%s: %s\n", path.c_str(), err ? err : "?");
    sqlite3_free(err);
    sqlite3_close(db);
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    const char* profile =
        "INSERT INTO settings VALUES ('INIT_DATA', 1), ('USER_GOLD', 250), ('UNLOCK_LEVEL', 'qz'), "
        "('LEVEL_STAR_1', 'q'), ('SOUND_ON', 0);";
    bool ok = make(
        dir + "/seed-profile.db",
        (std::string("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);") + profile).c_str());
    ok &= make(dir + "/seed-other-columns.db",
               "CREATE TABLE settings (key TEXT PRIMARY KEY, value, changed INTEGER);"
               "INSERT INTO settings VALUES ('USER_GOLD', 9, 0);");
    ok &= make(dir + "/seed-view.db",
               "CREATE TABLE t (key TEXT PRIMARY KEY, value); INSERT INTO t VALUES ('USER_GOLD', 3);"
               "CREATE VIEW settings AS SELECT key, value FROM t;");
    ok &= make(dir + "/seed-one-column.db",
               "CREATE TABLE settings (key TEXT); INSERT INTO settings VALUES ('x');");
    return ok ? 0 : 1;
}
