/*
 * Formats each message once in emit(), which both public functions share, and passes it to stderr
 * and the sink. The settings live in function-local statics, created on first use, so logging also
 * works during static initialisation.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {
namespace {
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
bool& quiet() {
    static bool q = false;
    return q;
}
LogLevel& lowest() {
    static LogLevel l = LogLevel::Warning;
    return l;
}

void emit(LogLevel level, const char* fmt, va_list ap) {
    // Longer messages are cut to 2047 characters, for stderr and sink alike.
    char buf[2048];
    vsnprintf(buf, sizeof buf, fmt, ap);
    if (!quiet() && level >= lowest()) fprintf(stderr, "%s\n", buf);
    if (sink()) sink()(buf);
}
}  // namespace

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emit(LogLevel::Warning, fmt, ap);
    va_end(ap);
}

void logAt(LogLevel level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emit(level, fmt, ap);
    va_end(ap);
}

void setLogLevel(LogLevel l) {
    lowest() = l;
}
void setLogSink(std::function<void(const std::string&)> s) {
    sink() = std::move(s);
}
void setLogQuiet(bool q) {
    quiet() = q;
}

}  // namespace engine
