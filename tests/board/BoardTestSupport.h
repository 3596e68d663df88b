#pragma once
// The board tests' world: a temporary asset tree made from tests/fixtures/board (tables,
// armatures, pictures painted at start-up), level files written per test from board pictures
// (support/BoardPicture.h), and a running scene driven by the Director's fixed step.
#include <gtest/gtest.h>

#include <vector>

#include "board/CandyBoardEvents.h"
#include "board/CandyMapLayer.h"
#include "engine/scene/Scene.h"
#include "match/CandyTutorialGate.h"
#include "support/BoardPicture.h"
#include "support/LogCapture.h"

class CandyGameSubjoin;
class CandyGrid;
class CanyGameObj;

using fixture::BoardPicture;
using fixture::writeAsset;
using fixture::writeLevel;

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
    CandyMapLayer* build(int level, const BoardPicture& picture) {
        writeLevel(level, picture);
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
    fixture::LogCapture logs;  // what the test logged (cleared at set-up)
};
