#pragma once
// The settings store: typed values (bool, int, string) by key, kept in an SQLite file
// ("settings.db") in the save folder. Writes are visible at once and become durable at flush();
// a crash never leaves a half-written store, and the writes of one Batch land together or not at
// all. A store file that is not a settings store (corrupt, empty, another schema, another
// program's database, not a file) is moved aside (".corrupt-N", with its log files) unchanged,
// with a log line, and a fresh store starts, taking over what could still be read from it. A
// store that can be read but not written (read-only file or folder, full disk) keeps its values
// for the run and reports, once, that nothing more is saved. One locked by another process is
// retried later without holding up the caller (locked at launch: played on from what can be read
// of it until it opens), and waited for (a bounded time) when the store closes, which then says
// which writes were not saved.
#include <functional>
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Closes the store (without flushing) and forgets it; the next getInstance reopens it from the
    // current save folder. Writes still waiting for a lock held elsewhere are waited for at most
    // the exit wait; those that still cannot be saved are named in the log.
    static void destroyInstance();
    // How long closing the store waits for another process's lock (default 5000 ms).
    static void setExitWait(int millis);
    static int exitWait();

    // A stored value as the merge rule sees it (present: the key exists).
    struct StoredValue {
        bool present = false;
        bool text = false;
        long long number = 0;
        std::string str;
        bool operator==(const StoredValue& o) const {
            return present == o.present &&
                   (!present || (text == o.text && (text ? str == o.str : number == o.number)));
        }
        bool operator!=(const StoredValue& o) const { return !(*this == o); }
    };
    // A store locked at launch is shown from what can still be read of it and opened as soon as
    // the lock ends; what this run wrote meanwhile is then written onto the file's values. Where
    // the file's value of a key is no longer the one the run started from (`base`, absent when
    // the run never saw the key), the rule decides what to keep from `first` (the run's first
    // write of the key), `mine` (its last) and `theirs` (the file's). Without a rule, mine wins.
    using MergeRule =
        std::function<StoredValue(const std::string& key, const StoredValue& base, const StoredValue& first,
                                  const StoredValue& mine, const StoredValue& theirs)>;
    static void setMergeRule(MergeRule rule);
    static const MergeRule& mergeRule();
    // Keeps the store in memory only, never in a file: for throwaway runs (the simulator) whose
    // process is forked mid-play, where a file shared by parent and child would be torn. Takes
    // effect when the store is next opened.
    static void setMemoryOnly(bool memoryOnly);

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);
    void flush();

    // Whether writes reach the store file (false: a read-only, unusable, locked or in-memory store).
    bool isPersistent() const;
    // Writes made but not yet in the file because another process holds the store's lock.
    size_t pendingWrites() const;

    // Groups writes: from construction to destruction they are visible at once but reach the file
    // in one transaction when the outermost Batch ends (flushes wait for it too).
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    ~UserDefault();

private:
    UserDefault();
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
