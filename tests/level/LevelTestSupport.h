#pragma once
// The level tests' world: the board tests' fixture tree (tables, armatures, painted pictures)
// plus a top-bar layout, level files written per test from board pictures with an objective
// (support/BoardPicture.h), the real game scene on a running scene, and a record of the screens
// the level asked for.
#include <gtest/gtest.h>

#include <vector>

#include "level/CandyGameServices.h"
#include "support/BoardPicture.h"

class CandyGameLayer;
class CandyGameScene;
class CandyMapLayer;
class CanyGameObj;
namespace engine {
class Scene;
}

using fixture::BoardPicture;
using fixture::writeLevel;

// A 3 x 3 board without a run of three but with a move (a board without one reshuffles).
inline BoardPicture quietBoard() {
    return BoardPicture({"A B A", "C A C", "B C B"});
}

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the game scene of the level and makes it current (the intro panel starts).
    void open(int level, const BoardPicture& file);
    // Runs frames until the intro panel has ended and input is open.
    void skipIntro();
    void frames(int n);
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Design point of a board position.
    engine::Vec2 pointOf(int row, int col) const;
    void touch(int phase, const engine::Vec2& p);

    // What open() hands the game scene: no tutorial, windows recorded in `screens` (none opens)
    // and the end of the attempt in `ended` and `won`. A test may replace any part before open().
    CandyGameServices services;
    std::vector<CandyGameScreens::Screen> screens;  // every screen the level asked for, in order
    bool ended = false, won = false;
    engine::Scene* scene = nullptr;
    CandyGameScene* game = nullptr;
    CandyGameLayer* layer = nullptr;
    CandyMapLayer* board = nullptr;
};
