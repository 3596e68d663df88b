#pragma once
// How the editor's JSON API writes its answers and level files, shared by every route.
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace editorjson {

inline std::string jsonOf(const rapidjson::Value& v) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    v.Accept(w);
    return sb.GetString();
}

inline std::string jsonString(const std::string& s) {
    rapidjson::Value v(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
    return jsonOf(v);
}

// Answers are never cached: they say what the files hold now.
inline void reply(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(json, "application/json");
}

// {"error": message} plus `extra` members (",\"key\":value...") when given.
inline void fail(httplib::Response& res, int status, const std::string& message,
                 const std::string& extra = "") {
    reply(res, status, "{\"error\":" + jsonString(message) + extra + "}");
}

// A level file as the shipped levels are written: pretty JSON indented one space a level.
inline std::string levelFileText(const rapidjson::Value& level) {
    rapidjson::StringBuffer sb;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(sb);
    w.SetIndent(' ', 1);
    level.Accept(w);
    return std::string(sb.GetString()) + "\n";
}

}  // namespace editorjson
