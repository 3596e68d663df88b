#pragma once
// Writes the frame trace (FrameTrace.h) of the running level to a file.
//
// How main uses it:
//   LevelTrace trace;
//   if (!trace.open(path, &err)) { report err; exit 2; }
//   loop: director->step(); trace.afterStep(director->getTotalFrames());
//   if (!trace.close(&err)) { report err; }
#include <cstdio>
#include <string>

class CandyMoveMode;

class LevelTrace {
public:
    ~LevelTrace();
    bool open(const std::string& path, std::string* err);
    bool isOpen() const { return file_ != nullptr; }
    // Writes frame `frame` as the running scene shows it after its step.
    void afterStep(long frame);
    // Flushes and closes; false with `err` when the file could not be written whole.
    bool close(std::string* err);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    const CandyMoveMode* mode_ = nullptr;  // the board whose swaps were counted
    unsigned long swapsSeen_ = 0;
};
