#pragma once
// The settings store: typed values (bool, int, string) by key, kept in an SQLite file
// ("settings.db") in the save folder. Writes are visible at once and become durable at flush();
// a crash never leaves a half-written store. A store file that cannot be opened or is corrupt is
// moved aside (".corrupt-N") with a log line and a fresh store starts.
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Closes the store (without flushing) and forgets it; the next getInstance reopens it from the
    // current save folder.
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);
    void flush();
    // Stores opened from now on in this process live in memory only: writes are visible to the
    // process, flush() does nothing and nothing reaches the save folder. For throw-away profiles
    // (the simulator's runs), where opening the file and syncing it are most of the store's cost.
    static void setInMemory(bool inMemory);

    ~UserDefault();

private:
    UserDefault();
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
