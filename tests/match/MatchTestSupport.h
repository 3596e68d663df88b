#pragma once
// The match tests' world: a temporary asset tree (the board fixture with the match fixture on
// top), level files written from board pictures (support/BoardPicture.h, specials included), a
// running scene whose board is stepped as the game scene steps it, and real touches through the
// Director's input queue.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/CandyBoardEvents.h"
#include "board/CandyMapLayer.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "match/CandyMoveMode.h"
#include "match/CandyTutorialGate.h"
#include "support/BoardPicture.h"
#include "support/LogCapture.h"
#include "support/Play.h"

class CanyGameObj;
class CandyMoveLogic;

using fixture::BoardPicture;
using fixture::writeAsset;
using fixture::writeLevel;

// A picture whose board refills from the kinds C to F.
BoardPicture matchPicture(std::vector<std::string> pieces = {});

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

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the level, builds its board on the running scene and makes the specials the
    // picture names. Touches reach it at priority 0.
    CandyMapLayer* build(const BoardPicture& picture, int number = 1);
    CandyMapLayer* build(const std::vector<std::string>& pieces) { return build(matchPicture(pieces)); }
    // The tutorial the next board is built with: `tutorial` unless a fixture plays a real one.
    virtual CandyTutorialGate* levelTutorial();
    // Puts a built board on the running scene, stepped and touched as the game scene does it.
    void show(CandyMapLayer* built);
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
    fixture::BoardTouches touches;
    fixture::LogCapture logs;  // what the test logged (cleared at set-up)
    engine::RefPtr<SwitchedTutorial> tutorial;
};
