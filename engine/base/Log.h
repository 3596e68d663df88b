#pragma once
// The engine's log: one line per call, to stderr and to an optional sink (tests capture lines).
#include <functional>
#include <string>

namespace engine {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink that receives every line (without newline); an empty function removes it.
void setLogSink(std::function<void(const std::string&)> sink);
// Silences stderr output (the sink still receives lines); used by headless tools and tests.
void setLogQuiet(bool quiet);

}  // namespace engine
