/*
 * Turns a text script into a list of commands once, then plays that list into the Director's input
 * queue frame by frame. load reads the file and hands its text to parse, which fills commands_ or
 * empties it again at the first bad line. onFrame walks the list with pc_ as the current command
 * and phase_ as the progress inside it; both are reset together, so each command starts with
 * phase_ at 0. While a game model is running, swaps and idle checks go straight to it; otherwise
 * they go through the board layer found in the running scene.
 */
#include "ScriptRunner.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "InputFile.h"
#include "board/CandyMapLayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "level/CandyGameScene.h"
#include "level/CandyModelPlay.h"
#include "match/CandyMoveMode.h"

namespace {
bool parseNumber(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so asking for the end of the string turns
    // down "3x"; isfinite turns down "inf", "nan" and overflow such as "1e999".
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool parseInt(const std::string& s, int* out) {
    double v = 0;
    // Going through a double lets "2.0" and "1e3" pass as 2 and 1000 but not "2.5". The limit is
    // tested before the cast, so the cast stays in the range of an int.
    if (!parseNumber(s, &v) || v != std::floor(v) || std::fabs(v) > 1e6) return false;
    *out = (int)v;
    return true;
}
}  // namespace

bool ScriptRunner::load(const std::string& path, std::string* err) {
    // A folder, a device or an empty file gives no commands: a mistaken path, not a script.
    std::string text;
    if (!readInputFile(path, "script", &text, err)) return false;
    if (!parse(text, path, err)) return false;
    if (commands_.empty()) {
        if (err) *err = path + ": the script holds no commands";
        return false;
    }
    return true;
}

bool ScriptRunner::parse(const std::string& text, const std::string& name, std::string* err) {
    commands_.clear();
    pc_ = 0;
    phase_ = 0;
    name_ = name;
    // Starts behind a leading byte order mark, which would otherwise stick to the first word of
    // the script.
    std::istringstream lines(text.substr(byteOrderMarkLength(text)));
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (err) *err = name + ":" + std::to_string(lineNo) + ": " + why;
        // Dropping the commands read so far keeps a half-read script from playing: finished() is
        // then true and onFrame() does nothing.
        commands_.clear();
        return false;
    };
    while (std::getline(lines, raw)) {
        ++lineNo;
        const size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        // Splitting on whitespace also swallows the carriage return of a file with Windows line
        // ends.
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        Command c;
        c.line = lineNo;
        const std::string& op = w[0];
        if (op == "wait-idle" && w.size() == 1) {
            c.kind = Kind::WaitIdle;
        } else if (op == "back" && w.size() == 1) {
            c.kind = Kind::Back;
        } else if (op == "wait" && w.size() == 2) {
            double s = 0;
            // At most a day, the longest run: the frame count then stays far inside an int.
            if (!parseNumber(w[1], &s) || s < 0 || s > 86400)
                return fail("wait needs a number of seconds from 0 to 86400");
            c.kind = Kind::Wait;
            // Rounded to the nearest frame at 60 a second: 0.5 gives 30 frames, 0.01 gives 1 and
            // 0.005 gives 0.
            c.frames = (int)std::lround(s * 60.0);
        } else if ((op == "down" || op == "move" || op == "up") && w.size() == 3) {
            double x = 0, y = 0;
            if (!parseNumber(w[1], &x) || !parseNumber(w[2], &y)) return fail(op + " needs two numbers X Y");
            c.kind = op == "down" ? Kind::Down : op == "move" ? Kind::Move : Kind::Up;
            c.point = engine::Vec2((float)x, (float)y);
        } else if (op == "swap" && w.size() == 4) {
            if (!parseInt(w[1], &c.row) || !parseInt(w[2], &c.col) || c.row < 0 || c.col < 0)
                return fail("swap needs ROW COL as whole numbers >= 0");
            const std::string& d = w[3];
            if (d == "up")
                c.dRow = -1;
            else if (d == "down")
                c.dRow = 1;
            else if (d == "left")
                c.dCol = -1;
            else if (d == "right")
                c.dCol = 1;
            else
                return fail("swap direction must be up, down, left or right, not \"" + d + "\"");
            c.kind = Kind::Swap;
        } else {
            return fail("unknown command or wrong number of arguments: \"" + op + "\"");
        }
        commands_.push_back(c);
    }
    return true;
}

// Searches depth first, the node itself before its children in order, so the first board met wins.
CandyMapLayer* ScriptRunner::findBoard(engine::Node* root) {
    if (!root) return nullptr;
    if (auto* board = dynamic_cast<CandyMapLayer*>(root)) return board;
    for (engine::Node* child : root->getChildren())
        if (CandyMapLayer* board = findBoard(child)) return board;
    return nullptr;
}

CandyMapLayer* ScriptRunner::findBoard() {
    return findBoard(engine::Director::getInstance()->getRunningScene());
}

// A running model answers alone. Without one, a missing board or a board with no move mode counts
// as busy, so wait-idle keeps waiting until there is something to touch.
bool ScriptRunner::boardIdle() {
    if (CandyModelPlay* play = CandyModelPlay::running()) return play->getModel().takesInput();
    CandyMapLayer* board = findBoard();
    CandyMoveMode* mode = board ? board->getMoveMode() : nullptr;
    return mode && mode->takesInput();
}

void ScriptRunner::onFrame() {
    engine::Director* director = engine::Director::getInstance();
    // In this loop a break from the switch ends the command and goes on to the next in the same
    // frame, while a return ends the frame. Whatever queues an event must return, or two events
    // would land in one frame.
    while (pc_ < commands_.size()) {
        Command& c = commands_[pc_];
        switch (c.kind) {
            case Kind::WaitIdle:
                if (boardIdle()) break;
                // The limit is 60 * 60 = 3600 frames: the 3601st busy call logs and lets the
                // script go on with its next command.
                if (++phase_ > (int)(kIdleTimeout * 60)) {
                    engine::log("%s:%d: wait-idle gave up after %.0f s: the board never took a touch",
                                name_.c_str(), c.line, kIdleTimeout);
                    break;
                }
                return;
            case Kind::Wait:
                // With frames at 2, the calls that find phase_ at 0 and 1 return, and the third
                // moves on to the next command at once; a wait of 0 costs no frame.
                if (phase_++ < c.frames) return;
                break;
            case Kind::Down:
            case Kind::Move:
            case Kind::Up:
                director->queueTouch(c.kind == Kind::Down   ? engine::TouchPhase::Began
                                     : c.kind == Kind::Move ? engine::TouchPhase::Moved
                                                            : engine::TouchPhase::Ended,
                                     CandyGameScene::designToScreen(c.point));
                ++pc_;
                phase_ = 0;
                return;
            case Kind::Back:
                director->queueBackKey();
                ++pc_;
                phase_ = 0;
                return;
            case Kind::Swap: {
                if (phase_ == 0) {
                    // A model takes the drag itself, one event a frame as a touch would come.
                    if (CandyModelPlay* play = CandyModelPlay::running()) {
                        // The whole swap is played here; phases 1 and 2 then only let their frames
                        // pass, so a swap takes three frames with or without a model.
                        play->swap(c.row, c.col, c.dRow, c.dCol);
                        phase_ = 1;
                        return;
                    }
                    CandyMapLayer* board = findBoard();
                    if (!board) {
                        engine::log("%s:%d: swap: no board on the screen", name_.c_str(), c.line);
                        break;
                    }
                    // Both points are kept in members because the move and the lift go out one and
                    // two frames later and must belong to the same drag, whatever the board does
                    // meanwhile.
                    from_ = board->positionOfItem(c.row, c.col);
                    // The neighbour's centre, also where it lies off the board.
                    const float cell = board->getCellSize();
                    // Rows count downwards while y grows upwards, hence the minus: for "up" dRow
                    // is -1, so to_.y is from_.y + cell.
                    to_ = engine::Vec2(from_.x + c.dCol * cell, from_.y - c.dRow * cell);
                    director->queueTouch(engine::TouchPhase::Began, from_);
                    phase_ = 1;
                    return;
                }
                const bool model = CandyModelPlay::running() != nullptr;
                if (phase_ == 1) {
                    if (!model) director->queueTouch(engine::TouchPhase::Moved, to_);
                    phase_ = 2;
                    return;
                }
                if (!model) director->queueTouch(engine::TouchPhase::Ended, to_);
                ++pc_;
                phase_ = 0;
                return;
            }
        }
        ++pc_;
        phase_ = 0;
    }
}
