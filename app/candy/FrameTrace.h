#pragma once
// The text of a run's frame trace (candy --trace FILE): one line a Director frame, written after
// the frame's step, so two runs meant to play alike can be compared frame by frame
// (tools/trace-diff.py prints the first frame where they part and the positions that differ).
// It takes plain values only, so anything that plays the level can write the same text.
//
//   F STATE SCORE MOVES SECONDS RxC P P ...   a frame with a level on screen
//   F -                                       a frame without one (menu, loading screen)
//   swap F ROW COL DROW DCOL                  the player's swap taken in frame F, just before F's line
//
// F counts frames from 1. STATE is the attempt's state name with '-' for a space (intro, playing,
// bonus, won, lost, offered-revival), then score, moves left and seconds left. RxC is the board's rows and
// columns, followed by one P a position, row by row from the top: "." for no piece, else KIND:SKILL:ACTION:M
// with the piece kind's key, its SkillType and ActionType numbers and M 1 while the piece is in motion
// (moving or falling), else 0. A key's control characters, spaces, ':' and '%' are written as
// %XX, so every P stays one token. ROW COL is the dragged piece's position, DROW DCOL the step to
// the neighbour it was dragged onto.
#include <string>
#include <vector>

struct TracePiece {
    bool present = false;
    std::string kind;
    int skill = 0;
    int action = 0;
    bool inMotion = false;
};

struct TraceFrame {
    long frame = 0;
    bool level = false;  // false: no level on screen, only the frame number is written
    std::string state;
    int score = 0;
    int movesLeft = 0;
    int secondsLeft = 0;
    int rows = 0;
    int cols = 0;
    std::vector<TracePiece> pieces;  // rows * cols, row by row
};

// The frame's line, ending in a newline.
std::string traceFrameLine(const TraceFrame& frame);
// The line of a swap taken in `frame`, ending in a newline.
std::string traceSwapLine(long frame, int row, int col, int dRow, int dCol);
