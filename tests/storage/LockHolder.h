#pragma once
// Another process holding the settings store's lock, as another copy of the game or a database
// tool would. It is forked when made, so it must be made while this process has no store open:
// the two then share no SQLite state.
#include <sys/types.h>

#include <string>

namespace fixture {

class LockHolder {
public:
    explicit LockHolder(const std::string& file);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Runs `sql` (which may take the lock itself), then BEGIN IMMEDIATE and one read, and holds
    // the lock until release() or for `holdMillis`, whichever comes first. True once held.
    bool lock(const std::string& sql, int holdMillis);
    // Lets go and waits for the process to end.
    void release();

private:
    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
};

// The value of `key` as the store's file holds it, read by a connection of its own (no unscrambling);
// `none` when the key, the table or the file is missing.
std::string rawSetting(const std::string& file, const std::string& key, const std::string& none = "");

}  // namespace fixture
