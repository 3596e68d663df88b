/*
 * Gives each board test a fresh director, a fixed random seed and an empty scene, then builds a
 * level's board into it. The build step must come before any piece, cell or overlay is read, since
 * these go through the board.
 */
#include "BoardTestSupport.h"

#include "board/MyArmaturePool.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "match/CanyGameObj.h"
#include "support/Play.h"
#include "support/TreeEnvironment.h"

namespace {
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new fixture::TreeEnvironment(
    [] { return fixture::makeTree("candy-board", {"board"}, {"pictures.txt"}); }));
}  // namespace

void BoardTest::SetUp() {
    fixture::resetDirector();
    engine::randomSeed(7);
    fixture::resetAttempt();
    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    logs.clear();
}

// The pool is shared between tests, so its armatures are deleted here.
void BoardTest::TearDown() {
    engine::Director::getInstance()->reset();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    board = nullptr;
    tutorial = nullptr;
}

CandyMapLayer* BoardTest::build(int level) {
    board = CandyMapLayer::create(level, tutorial.get());
    board->SetGameScene(&events);
    scene->addChild(board);
    return board;
}

// The pool is stepped by hand after the director, since this plain scene schedules no pool update.
void BoardTest::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine::Director::getInstance()->step();
        MyArmaturePool::SharedArmaturePool()->upstate();
    }
}

CanyGameObj* BoardTest::at(int r, int c) const {
    return board->pieceAt(r, c);
}
CandyGrid* BoardTest::cell(int r, int c) const {
    return board->gridAt(r, c);
}
CandyGameSubjoin* BoardTest::overlay(int r, int c) const {
    return board->subjoinAt(r, c);
}
