#pragma once
// Collects the engine's log lines, and keeps them off stderr, for the life of the object. Captures
// nest: the newest one receives the lines, and the one before it gets them again when it goes.
#include <string>
#include <vector>

namespace fixture {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string>& lines() { return lines_; }
    // The lines received since the last take (or since the capture began).
    std::vector<std::string> take();
    void clear() { lines_.clear(); }
    // Some line holds `a` (and `b`, when given).
    bool has(const std::string& a, const std::string& b = "") const;

private:
    std::vector<std::string> lines_;
};

// Some line holds `a` (and `b`, when given).
bool anyLineHas(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "");

}  // namespace fixture
