/*
 * Records a play session as JSON lines, one per event, appended to a log file. All calls share one
 * State: start opens the session, tick advances its clock, and the event calls go through append,
 * which stamps the line with the clock and a sequence number. end writes a last line and resets
 * the State, so events are recorded only between the two.
 */
#include "host/CandyAnalytics.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

#ifndef CANDY_ANALYTICS_APP_KEY
#error "CANDY_ANALYTICS_APP_KEY must be set by the build"
#endif

namespace {

struct State {
    bool started = false;
    std::string appKey;
    std::string channel;
    unsigned long ticks = 0;
    double seconds = 0;
    unsigned long seq = 0;
    // These two flags keep a repeated problem to one log line; start and end clear them along with
    // the rest of the State.
    bool warnedUnstarted = false;
    bool warnedWrite = false;
};

State& state() {
    static State s;
    return s;
}

bool isValidAppKey(const std::string& key) {
    if (key.size() != 24) return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    // The unsigned type matters: bytes of UTF-8 text are 0x80 and up and pass unchanged, whereas
    // as signed chars they would be negative and fall under the 0x20 test.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// `fields` is either empty or a run of `,"name":value` pairs.
void append(const char* event, const std::string& fields) {
    State& s = state();
    if (!s.started) {
        if (!s.warnedUnstarted) {
            engine::log("CandyAnalytics: %s before start, ignored", event);
            s.warnedUnstarted = true;
        }
        return;
    }
    char head[160];
    // The object is left open here and closed after `fields`, giving for example
    // {"seq":2,"event":"startLevel","ticks":60,"time":1.000,"level":"3"}. The event name is not
    // escaped, so it must be a short plain literal. The sequence number advances even if the write
    // fails, which leaves a gap in the file.
    std::snprintf(head, sizeof head, "{\"seq\":%lu,\"event\":\"%s\",\"ticks\":%lu,\"time\":%.3f", ++s.seq,
                  event, s.ticks, s.seconds);
    std::string line = head + fields + "}\n";
    const std::string path = CandyAnalytics::getLogPath();
    // Opening and closing for each event means no line waits in a buffer between calls.
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f || std::fputs(line.c_str(), f) < 0) {
        if (!s.warnedWrite) {
            engine::log("CandyAnalytics: cannot write %s", path.c_str());
            s.warnedWrite = true;
        }
    }
    if (f) std::fclose(f);
}

void levelEvent(const char* event, const std::string& level) {
    // Level names are text and need quoting; setUserLevel writes its number bare.
    append(event, ",\"level\":" + quoted(level));
}

}  // namespace

void CandyAnalytics::start(const std::string& appKey, const std::string& channel) {
    State& s = state();
    // The key is checked before the running state, so a bad key during a session is only logged
    // and the session goes on.
    if (!isValidAppKey(appKey)) {
        engine::log(
            "CandyAnalytics: application key \"%s\" is not 24 lowercase hex digits; "
            "analytics stay off",
            appKey.c_str());
        return;
    }
    if (s.started) {
        engine::log("CandyAnalytics: start called twice, ignored");
        return;
    }
    s = State();
    // Has to be set before append, which drops events of a session that has not started.
    s.started = true;
    s.appKey = appKey;
    s.channel = channel;
    append("start", ",\"appKey\":" + quoted(appKey) + ",\"channel\":" + quoted(channel));
}

void CandyAnalytics::tick(float dt) {
    State& s = state();
    if (!s.started) return;
    ++s.ticks;
    s.seconds += dt;
}

void CandyAnalytics::enterBackground() {
    append("enterBackground", "");
}

void CandyAnalytics::enterForeground() {
    append("enterForeground", "");
}

void CandyAnalytics::setUserLevel(int level) {
    append("setUserLevel", ",\"level\":" + std::to_string(level));
}

void CandyAnalytics::startLevel(const std::string& level) {
    levelEvent("startLevel", level);
}

void CandyAnalytics::finishLevel(const std::string& level) {
    levelEvent("finishLevel", level);
}

void CandyAnalytics::failLevel(const std::string& level) {
    levelEvent("failLevel", level);
}

void CandyAnalytics::end() {
    State& s = state();
    if (!s.started) return;
    // The closing line needs the counters and the started flag, so it is written before the reset.
    append("end", "");
    // The session's counters end with it; the next start counts from zero.
    s = State();
}

const char* CandyAnalytics::getAppKey() {
    return CANDY_ANALYTICS_APP_KEY;
}

bool CandyAnalytics::isStarted() {
    return state().started;
}

unsigned long CandyAnalytics::getTickCount() {
    return state().ticks;
}

std::string CandyAnalytics::getLogPath() {
    std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    // Adds the slash only when the folder lacks one; an empty folder gives a relative path.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + "analytics.log";
}
