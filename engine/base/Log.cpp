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
}  // namespace

void log(const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (!quiet()) fprintf(stderr, "%s\n", buf);
    if (sink()) sink()(buf);
}

void setLogSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }
void setLogQuiet(bool q) { quiet() = q; }

}  // namespace engine
