#pragma once
// The match tests' world: a temporary asset tree (the board fixture with the match fixture on
// top), level files written from small ASCII pictures, a running scene whose board is stepped
// as the game scene steps it, and real touches through the Director's input queue.
//
// Pictures: one string per row, codes separated by spaces. A piece code is a kind key ("A"),
// optionally with a special after a colon ("A:H", "A:V", "A:HV", "A:X", "A:BOMB"); "N" is a
// colour ball; "_" leaves the position empty.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/CandyBoardEvents.h"
#include "board/CandyMapLayer.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "match/CandyMoveMode.h"
#include "match/CandyTutorialGate.h"

class CanyGameObj;
class CandyMoveLogic;

struct Level {
    Level() = default;
    explicit Level(std::vector<std::string> p) : pieces(std::move(p)) {}
    std::vector<std::string> pieces;
    std::vector<std::string> tiles;    // default: every position "X"
    std::vector<std::string> subjoin;  // default: every position "@"
    std::vector<std::pair<std::string, int>> spawn{{"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}};
};

void writeLevelFile(int number, const Level& level);
void writeTestAsset(const std::string& path, const std::string& text);
std::vector<std::string> takeLogLines();
// Sound keys played since the last call (from the recording audio back end).
std::vector<std::string> takeSounds();

struct EventLog : CandyBoardEvents {
    int moves = 0;
    int removed = 0;
    bool paused = false;
    int noMove = 0;
    void GameMove() override { ++moves; }
    void NoMovePossible() override { ++noMove; }
    void RemoveObj(CanyGameObj*) override { ++removed; }
    void PauseGame() override { paused = true; }
    int purchases = 0;  // purchase windows the board asked for
    void toBuyTool(engine::Node*) override { ++purchases; }
};

// The level's tutorial as a test switches it: over (input free) unless the test says otherwise.
struct SwitchedTutorial : CandyTutorialGate {
    bool ended = true;
    bool isTutorialEnd() override { return ended; }
};

// Hands the Director's touches to the board, as the game scene does.
class BoardTouchForwarder : public engine::TouchDelegate {
public:
    CandyMapLayer* board = nullptr;
    bool ccTouchBegan(engine::Touch* t) override { return board && board->TouchBegan(t); }
    void ccTouchMoved(engine::Touch* t) override {
        if (board) board->TouchMoved(t);
    }
    void ccTouchEnded(engine::Touch* t) override {
        if (board) board->TouchEnded(t);
    }
};

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the level, builds its board on the running scene and makes the specials the
    // picture names. Touches reach it at priority 0.
    CandyMapLayer* build(const Level& level, int number = 1);
    // The tutorial the next board is built with: `tutorial` unless a fixture plays a real one.
    virtual CandyTutorialGate* levelTutorial();
    CandyMapLayer* build(const std::vector<std::string>& pieces) { return build(Level{pieces}); }
    void frames(int n);
    void seconds(float s) { frames((int)(s * 60.0f + 0.5f)); }
    // Steps until `done` holds (checked after each step); false when `limit` frames pass first.
    bool stepUntil(const std::function<bool()>& done, int limit = 1200);
    // Steps until the board is at rest and takes a touch.
    bool settle(int limit = 3000);
    // A drag from the centre of (row, col) onto its neighbour, one event per frame.
    void swap(int row, int col, int dRow, int dCol, bool release = true);
    engine::Vec2 centre(int row, int col) const;
    CanyGameObj* at(int r, int c) const;
    std::string key(int r, int c) const;
    // Marked or removing.
    bool hit(int r, int c) const;
    // 'x' where hit, '.' elsewhere, one string per row (the first `rows` rows; -1: all).
    std::vector<std::string> hitMap(int rows = -1) const;

    engine::Scene* scene = nullptr;
    CandyMapLayer* board = nullptr;
    CandyMoveMode* mode = nullptr;
    CandyMoveLogic* gravity = nullptr;
    EventLog events;
    BoardTouchForwarder touches;
    engine::RefPtr<SwitchedTutorial> tutorial;
};
