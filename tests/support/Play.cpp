/*
 * Opens levels and plays them by queueing touches and stepping the Director. Input takes effect
 * through steps, so each helper follows every touch with one. The Director, the random seed and
 * the attempt flags are shared by the whole process, which is why the reset helpers exist and
 * should run before a scene is made.
 */
#include "support/Play.h"

#include <vector>

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/CandyConfigData.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/storage/FileUtils.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "profile/CandyUserData.h"
#include "shell/CandyApplication.h"

namespace fixture {

std::unique_ptr<CandyApplication> openShippedLevel(int level, const std::string& save) {
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
    engine::FileUtils::getInstance()->setWritablePath(save);
    // Seeding comes before the application is made, so random draws made while the level opens
    // repeat from run to run.
    engine::randomSeed(5);
    engine::Director::getInstance()->reset();
    auto app = std::make_unique<CandyApplication>([level] { return CandyGameScene::createScene(level); });
    app->onSurfaceCreated(720, 1280);
    return app;
}

void resetDirector(int width, int height) {
    auto* d = engine::Director::getInstance();
    d->reset();
    d->setFrameSize(width, height);
    d->setDesignResolutionSize(width, height, engine::ResolutionPolicy::FixedWidth);
}

void resetAttempt() {
    // These values are static or belong to shared objects, so they outlast a scene and would carry
    // over into the next attempt.
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    CandyConfigData::GameCanGift = false;
    CandyConfigData::GameGiftSkillType = 0;
    CandyConfigData::GameGiftCondType = 0;
    CandyConfigData::GameGiftCount = 0;
    CandyConfigData::GameInitGiftFinish = false;
    CandyUserData::sharedUserData()->setisGameCompleted(false);
    CandyUserData::sharedUserData()->setisGameFinished(false);
}

void steps(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->step();
}

void tap(engine::Vec2 p) {
    auto* d = engine::Director::getInstance();
    d->queueTouch(engine::TouchPhase::Began, p);
    d->step();
    d->queueTouch(engine::TouchPhase::Ended, p);
    d->step();
}

void drag(engine::Vec2 from, engine::Vec2 to, bool release) {
    auto* d = engine::Director::getInstance();
    d->queueTouch(engine::TouchPhase::Began, from);
    d->step();
    d->queueTouch(engine::TouchPhase::Moved, to);
    d->step();
    // Without the release the touch stays down after two steps, letting a test look at the board
    // in mid-drag.
    if (!release) return;
    d->queueTouch(engine::TouchPhase::Ended, to);
    d->step();
}

engine::Vec2 worldOf(engine::Node* node) {
    // A node's position is in its parent's space, so the parent does the conversion; the node must
    // have one.
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

bool BoardTouches::ccTouchBegan(engine::Touch* t) {
    return board && board->TouchBegan(t);
}
void BoardTouches::ccTouchMoved(engine::Touch* t) {
    if (board) board->TouchMoved(t);
}
void BoardTouches::ccTouchEnded(engine::Touch* t) {
    if (board) board->TouchEnded(t);
}

bool firstSwap(CandyMapLayer* board, int& row, int& col, int& row2, int& col2) {
    CandyMoveMode* mode = board->getMoveMode();
    const std::vector<CandyMoveMode::Swap> swaps =
        mode ? mode->legalSwaps() : std::vector<CandyMoveMode::Swap>();
    // With no play mode or no legal swap, the four outputs keep their old values.
    if (swaps.empty()) return false;
    row = swaps[0].row;
    col = swaps[0].col;
    // The second cell is stored as an offset: row 2, col 3 with dRow 0 and dCol 1 gives (2, 4).
    row2 = row + swaps[0].dRow;
    col2 = col + swaps[0].dCol;
    return true;
}

}  // namespace fixture
