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

    ~UserDefault();

private:
    UserDefault();
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
