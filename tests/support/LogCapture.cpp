/*
 * Routes engine log lines into the newest living capture through a shared stack. Each capture
 * pushes itself and takes over the sink, and its destructor hands the sink to the newest one left,
 * or restores normal logging when none remains.
 */
#include "support/LogCapture.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace fixture {

namespace {
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> stack;
    return stack;
}

void sinkTo(std::vector<std::string>* lines) {
    engine::setLogSink([lines](const std::string& line) { lines->push_back(line); });
}
}  // namespace

LogCapture::LogCapture() {
    captures().push_back(this);
    engine::setLogQuiet(true);
    sinkTo(&lines_);
}

LogCapture::~LogCapture() {
    auto& stack = captures();
    // Removal is by address, not from the top, so captures may end in any order.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    if (stack.empty()) {
        engine::setLogSink(nullptr);
        engine::setLogQuiet(false);
    } else {
        sinkTo(&stack.back()->lines_);
    }
}

std::vector<std::string> LogCapture::take() {
    std::vector<std::string> out;
    // Swapping empties lines_ but keeps its address, which the sink still holds.
    out.swap(lines_);
    return out;
}

bool LogCapture::has(const std::string& a, const std::string& b) const {
    return anyLineHas(lines_, a, b);
}

bool anyLineHas(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
}

}  // namespace fixture
