/*
 * Turns the running scene into trace text, one call a frame, and writes it to a file held open
 * from open() to close(). afterStep() reads board and rules into a plain TraceFrame and leaves the
 * wording to traceFrameLine(). Swaps are found by comparing the move mode's running count with the
 * count last seen, which needs a call after every step to place a swap in its frame. Write errors
 * are not reported per frame; close() tells of them at the end.
 */
#include "LevelTrace.h"

#include <cerrno>
#include <cstring>

#include "FrameTrace.h"
#include "board/CandyMapLayer.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"

LevelTrace::~LevelTrace() {
    if (file_) std::fclose(file_);
}

bool LevelTrace::open(const std::string& path, std::string* err) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        if (err) *err = "--trace: cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

void LevelTrace::afterStep(long frame) {
    if (!file_) return;
    TraceFrame f;
    f.frame = frame;
    CandyGameScene* game = CandyGameScene::running();
    CandyMapLayer* board = game ? game->getMapLayer() : nullptr;
    CandyGameLayer* play = game ? game->getGameLayer() : nullptr;
    if (board && play) {
        if (const CandyMoveMode* mode = board->getMoveMode()) {
            // A new board counts its swaps from nought.
            if (mode != mode_ || mode->takenSwapCount() < swapsSeen_) {
                // The count check catches a new mode at the old one's address: with 3 swaps seen
                // and a count of 1, the tally restarts at 0 and that 1 swap is written.
                mode_ = mode;
                swapsSeen_ = 0;
            }
            if (mode->takenSwapCount() > swapsSeen_) {
                swapsSeen_ = mode->takenSwapCount();
                const CandyMoveMode::Swap& s = mode->lastTakenSwap();
                const std::string line = traceSwapLine(frame, s.row, s.col, s.dRow, s.dCol);
                std::fwrite(line.data(), 1, line.size(), file_);
            }
        }
        const CandyLevelRules& rules = play->getRules();
        f.level = true;
        f.state = CandyLevelRules::stateName(rules.state);
        f.score = rules.score;
        f.movesLeft = rules.movesLeft;
        f.secondsLeft = rules.secondsLeft;
        f.rows = board->getRows();
        f.cols = board->getCols();
        // Fresh entries are marked as not present, so a position without a piece can be skipped
        // and still keeps its place in the row.
        f.pieces.resize((size_t)f.rows * f.cols);
        for (int r = 0; r < f.rows; ++r) {
            for (int c = 0; c < f.cols; ++c) {
                const CanyGameObj* p = board->pieceAt(r, c);
                if (!p) continue;
                TracePiece& t = f.pieces[(size_t)r * f.cols + c];
                t.present = true;
                t.kind = p->getKey();
                t.skill = (int)p->getObjSkillType();
                t.action = (int)p->getObjActionType();
                t.inMotion = CandyMoveMode::isInMotion(p);
            }
        }
    }
    const std::string line = traceFrameLine(f);
    std::fwrite(line.data(), 1, line.size(), file_);
}

bool LevelTrace::close(std::string* err) {
    if (!file_) return true;
    // The error flag has to be read before fclose() releases the stream; fclose() can fail too,
    // when it flushes the last buffered text.
    const bool failed = std::ferror(file_) != 0;
    const bool closed = std::fclose(file_) == 0;
    // Keeps the destructor from closing the file twice and makes a later close() succeed.
    file_ = nullptr;
    if (failed || !closed) {
        if (err) *err = "--trace: could not write the whole trace to " + path_;
        return false;
    }
    return true;
}
