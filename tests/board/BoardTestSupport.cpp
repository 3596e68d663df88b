#include "BoardTestSupport.h"

#include "board/MyArmaturePool.h"
#include "data/CandyConfigData.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "support/FixtureTree.h"
#include "support/Play.h"

namespace {
fixture::TempDir g_root;

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_root = fixture::makeTree("candy-board", {"board"}, {"pictures.txt"});
        fixture::useTree(g_root.path());
    }
    void TearDown() override { g_root = fixture::TempDir(); }
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);
}  // namespace

void BoardTest::SetUp() {
    fixture::resetDirector();
    engine::randomSeed(7);
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    CandyConfigData::GameCanGift = false;
    CandyConfigData::GameGiftSkillType = 0;
    CandyConfigData::GameGiftCondType = 0;
    CandyConfigData::GameGiftCount = 0;
    CandyConfigData::GameInitGiftFinish = false;
    CandyUserData::sharedUserData()->setisGameCompleted(false);
    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    logs.clear();
}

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
