#pragma once
// The analytics layer: lifecycle and level reports. On desktop every call (but tick) appends one
// JSON line to "analytics.log" in the save folder; ticks are only counted and their time summed,
// and each line carries the count and the summed time so a run's log is reproducible.
//
// Calls before start() (or after end()) are ignored. start() refuses an application key that is
// not 24 lowercase hex digits, with a log line.
#include <string>

class CandyAnalytics {
public:
    static void start(const std::string& appKey, const std::string& channel);
    static void tick(float dt);
    static void enterBackground();
    static void enterForeground();
    static void setUserLevel(int level);
    static void startLevel(const std::string& level);
    static void finishLevel(const std::string& level);
    static void failLevel(const std::string& level);
    static void end();

    // The application key this build was configured with (CANDY_ANALYTICS_APP_KEY).
    static const char* getAppKey();
    static bool isStarted();
    static unsigned long getTickCount();
    // Where the lines go: "analytics.log" in the save folder.
    static std::string getLogPath();
};
