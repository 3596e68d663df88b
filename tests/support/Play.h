#pragma once
// Driving a running scene as a player does: the Director's fixed step and real touches through
// its input queue.
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/input/Touch.h"

class CandyApplication;
class CandyMapLayer;
namespace engine {
class Node;
}

namespace fixture {

// The application on the shipped content opened straight into a level on a 720 x 1280 screen, as
// the desktop program's --level starts it: seed 5, a clean Director, save data in `save`.
std::unique_ptr<CandyApplication> openShippedLevel(int level, const std::string& save);

// A clean Director on a 720 x 1280 screen (the design size), as the game starts.
void resetDirector(int width = 720, int height = 1280);
// What a new attempt starts from: no pre-level gift waiting, the attempt neither completed nor
// finished, the effect pool empty.
void resetAttempt();
// Director steps.
void steps(int n);
// A touch down and up at one point, one step after each.
void tap(engine::Vec2 p);
// A touch down at `from` and a move onto `to`, one step after each; then the release, unless not.
void drag(engine::Vec2 from, engine::Vec2 to, bool release = true);
// A node's position on the screen.
engine::Vec2 worldOf(engine::Node* node);

// Hands the Director's touches to a board, as the game scene does.
class BoardTouches : public engine::TouchDelegate {
public:
    CandyMapLayer* board = nullptr;
    bool ccTouchBegan(engine::Touch* t) override;
    void ccTouchMoved(engine::Touch* t) override;
    void ccTouchEnded(engine::Touch* t) override;
};

// The first swap the board's play mode would take, in board order, as (row, col) -> (row2, col2);
// false when the board has none.
bool firstSwap(CandyMapLayer* board, int& row, int& col, int& row2, int& col2);

}  // namespace fixture
