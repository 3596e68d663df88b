#pragma once
// Scripted input for headless runs, tests and bug reports: one command per line, fed to the
// Director's input queue frame by frame, so a run stays a pure function of seed, content and
// script.
//
//   wait-idle                 wait until the board takes a touch (at rest, nothing reshuffling)
//   swap ROW COL up|down|left|right
//                             press on that piece's centre, drag to the neighbour, release
//                             (one event per frame)
//   down X Y / move X Y / up X Y
//                             one touch event at a design point (origin bottom-left)
//   back                      the back key
//   wait SECONDS              let that many seconds of frames pass
//   # ...                     comment (also after a command); blank lines are ignored
//
// How main uses it:
//   ScriptRunner script;
//   if (!script.load(path, &err)) { report err; exit non-zero; }
//   loop: script.onFrame(); director->step();      // onFrame before every step
//   script.finished() tells when every command has run; the run may go on after that.
// The board is looked up in the running scene; nothing else needs wiring.
#include <string>
#include <vector>

#include "engine/base/Types.h"

class CandyMapLayer;
namespace engine {
class Node;
}

class ScriptRunner {
public:
    // Simulated seconds a wait-idle waits before it gives up with a log line.
    static constexpr float kIdleTimeout = 60.0f;

    // Reads and checks the whole script; false with `err` ("FILE:LINE: fault") on a bad line.
    bool load(const std::string& path, std::string* err);
    // The same from text; `name` stands for the file in messages.
    bool parse(const std::string& text, const std::string& name, std::string* err);
    // Runs the commands due at this frame (queues at most one input event). Call before step().
    void onFrame();
    bool finished() const { return pc_ >= commands_.size(); }
    size_t commandCount() const { return commands_.size(); }

    // The board of the running scene, or null.
    static CandyMapLayer* findBoard();
    static CandyMapLayer* findBoard(engine::Node* root);
    // Whether the running scene's board takes a touch and nothing on it moves or is pending.
    static bool boardIdle();

private:
    enum class Kind { WaitIdle, Swap, Down, Move, Up, Back, Wait };
    struct Command {
        Kind kind;
        int row = 0, col = 0, dRow = 0, dCol = 0;
        engine::Vec2 point;
        int frames = 0;
        int line = 0;
    };
    std::vector<Command> commands_;
    std::string name_;
    size_t pc_ = 0;
    int phase_ = 0;  // swap: next event; wait: frames waited
    engine::Vec2 from_, to_;
};
