#pragma once
// The engine's log: one line per call, to stderr and to an optional sink (tests capture lines).
// Lines carry a level; stderr shows warnings and errors unless a lower level is chosen (the
// desktop program's --verbose), while the sink receives every line whatever the level.
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// A warning: most lines name a fault in content or input and must be seen by default.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logAt(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The lowest level printed to stderr (default Warning).
void setLogLevel(LogLevel lowest);

// Replaces the sink that receives every line (without newline); an empty function removes it.
void setLogSink(std::function<void(const std::string&)> sink);
// Silences stderr output (the sink still receives lines); used by headless tools and tests.
void setLogQuiet(bool quiet);

}  // namespace engine
