#pragma once
// Members of candy-sim's JSON files, one call each, so a writer reads as the list of what the file
// holds. The text is RapidJSON's own: the reports, partial reports and tuning files compare byte
// for byte across versions.
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <string>

using SimJsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

inline void simPut(SimJsonWriter& w, const char* key, int v) {
    w.Key(key);
    w.Int(v);
}
inline void simPut(SimJsonWriter& w, const char* key, long v) {
    w.Key(key);
    w.Int64(v);
}
inline void simPut(SimJsonWriter& w, const char* key, double v) {
    w.Key(key);
    w.Double(v);
}
inline void simPut(SimJsonWriter& w, const char* key, const char* v) {
    w.Key(key);
    w.String(v);
}
inline void simPut(SimJsonWriter& w, const char* key, const std::string& v) {
    simPut(w, key, v.c_str());
}
// null where the value is not known.
inline void simPutOrNull(SimJsonWriter& w, const char* key, bool known, double v) {
    if (known)
        simPut(w, key, v);
    else {
        w.Key(key);
        w.Null();
    }
}
// null for an empty text.
inline void simPutOrNull(SimJsonWriter& w, const char* key, const std::string& v) {
    if (!v.empty())
        simPut(w, key, v);
    else {
        w.Key(key);
        w.Null();
    }
}
// A win rate with its 95 % interval; the rate is null while no run finished (below 0).
inline void simPutWinRate(SimJsonWriter& w, double rate, double low, double high) {
    simPutOrNull(w, "winRate", rate >= 0, rate);
    simPut(w, "winRateLow", low);
    simPut(w, "winRateHigh", high);
}
