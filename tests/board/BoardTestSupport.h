#pragma once
// The board tests' world: a temporary asset tree made from tests/fixtures/board (tables,
// armatures, pictures painted at start-up), level files written per test from small ASCII
// pictures, and a running scene driven by the Director's fixed step.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/CandyBoardEvents.h"
#include "board/CandyMapLayer.h"
#include "engine/scene/Scene.h"
#include "match/CandyTutorialGate.h"

class CandyGameSubjoin;
class CandyGrid;
class CanyGameObj;

// Rows of codes separated by spaces; "_" stands for the one-space code.
struct LevelSpec {
    LevelSpec() = default;
    explicit LevelSpec(std::vector<std::string> p) : pieces(std::move(p)) {}
    LevelSpec& withTiles(std::vector<std::string> t) {
        tiles = std::move(t);
        return *this;
    }
    LevelSpec& withSubjoin(std::vector<std::string> s) {
        subjoin = std::move(s);
        return *this;
    }
    LevelSpec& withSpawn(std::vector<std::pair<std::string, int>> s) {
        spawn = std::move(s);
        return *this;
    }

    std::vector<std::string> pieces;
    std::vector<std::string> tiles;    // default: every position "X"
    std::vector<std::string> subjoin;  // default: every position "@"
    std::vector<std::pair<std::string, int>> spawn{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}};
    std::vector<std::pair<std::string, int>> actions;
};

// Writes gameLevel/<level>.json into the test asset tree.
void writeLevel(int level, const LevelSpec& spec);
// Writes any text file into the test asset tree.
void writeAsset(const std::string& path, const std::string& text);
// Lines the engine's log received since the last call.
std::vector<std::string> takeLog();

// Records what the board reports upwards.
struct RecordingScene : CandyBoardEvents {
    std::vector<CanyGameObj*> removedPieces;
    std::vector<CandyGrid*> removedCells;
    int moves = 0, times = 0;
    void GameMove() override { ++moves; }
    void RemoveObj(CanyGameObj* p) override { removedPieces.push_back(p); }
    void RemoveGrid(CandyGrid* c) override { removedCells.push_back(c); }
    void addTime() override { ++times; }
};

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the board of a level written with writeLevel and puts it on the running scene.
    CandyMapLayer* build(int level);
    CandyMapLayer* build(int level, const LevelSpec& spec) {
        writeLevel(level, spec);
        return build(level);
    }
    // Director steps, each followed by the effect pool's step (as the board loop does).
    void frames(int n);
    void seconds(float s) { frames((int)(s * 60.0f + 0.5f)); }
    CanyGameObj* at(int r, int c) const;
    CandyGrid* cell(int r, int c) const;
    CandyGameSubjoin* overlay(int r, int c) const;

    engine::Scene* scene = nullptr;
    CandyMapLayer* board = nullptr;
    RecordingScene events;
    // The level's tutorial for the next build; null builds without one.
    engine::RefPtr<CandyTutorialGate> tutorial;
};
