/*
 * Holds an SQLite write lock from a second process, so that code in this one meets a database
 * locked by someone else. One pipe carries a line "<millis> <sql>" to the forked child, the other
 * brings back one answer byte once the lock is taken or has failed. A holder serves one lock()
 * only: the child reads a single line, and any later byte ends the hold. Releasing also reaps the
 * child.
 */
#include "LockHolder.h"

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace fixture {

namespace {

[[noreturn]] void holdLocks(const std::string& file, int commands, int answers) {
    std::string line;
    char c;
    while (read(commands, &c, 1) == 1 && c != '\n') line += c;
    const size_t space = line.find(' ');
    const int hold = std::atoi(line.substr(0, space).c_str());
    const std::string sql = space == std::string::npos ? "" : line.substr(space + 1);
    sqlite3* db = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write.
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN IMMEDIATE; SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    const char answer = ok ? '1' : '0';
    if (write(answers, &answer, 1) != 1) _exit(2);
    pollfd p{commands, POLLIN, 0};
    // Ends at release()'s byte, when the parent's end closes, or after hold milliseconds,
    // whichever comes first.
    poll(&p, 1, hold);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(ok ? 0 : 1);
}

}  // namespace

LockHolder::LockHolder(const std::string& file) {
    // The holder may have let go (and gone) by itself before release() writes to it.
    signal(SIGPIPE, SIG_IGN);
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // Each side closes the ends it doesn't use; a leftover write end would keep the reader
        // from ever seeing end of file.
        close(down[1]);
        close(up[0]);
        holdLocks(file, down[0], up[1]);
    }
    close(down[0]);
    close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
}

LockHolder::~LockHolder() {
    release();
}

bool LockHolder::lock(const std::string& sql, int holdMillis) {
    if (pid_ <= 0) return false;
    const std::string line = std::to_string(holdMillis) + " " + sql + "\n";
    if (write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    char answer = 0;
    return read(fromChild_, &answer, 1) == 1 && answer == '1';
}

void LockHolder::release() {
    if (pid_ <= 0) return;
    const char go = 'x';
    if (write(toChild_, &go, 1) != 1) kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(toChild_);
    close(fromChild_);
    // Makes a second release(), such as the destructor's, do nothing.
    pid_ = -1;
}

std::string rawSetting(const std::string& file, const std::string& key, const std::string& none) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    std::string v = none;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    // The statement goes first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

}  // namespace fixture
