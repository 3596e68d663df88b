// Every shipped level played to its end by a simple bot on the shipped content: the level builds,
// takes moves, and ends in a win, a loss or a revival offer without a fault.
#include <gtest/gtest.h>

#include <string>

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"
#include "support/Play.h"
#include "support/TempDir.h"

namespace {

using fixture::firstSwap;
using fixture::worldOf;

// The asset root and the writable folder are set once for the suite, so levels run in one process
// share whatever is stored there.
class ShippedLevelsTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        engine::setLogQuiet(true);
        engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
        save = fixture::TempDir("candy-shipped");
        engine::FileUtils::getInstance()->setWritablePath(save.path());
    }
    static void TearDownTestSuite() { save = fixture::TempDir(); }
    static fixture::TempDir save;
};

fixture::TempDir ShippedLevelsTest::save;

TEST_P(ShippedLevelsTest, PlaysToItsEnd) {
    const int level = GetParam();
    fixture::resetDirector();
    engine::Director* d = engine::Director::getInstance();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    // Seeding with the level number makes each level's run repeatable.
    engine::randomSeed(level);
    bool ended = false;
    // No tutorial and no windows: the attempt stops where its result window would open.
    CandyGameServices services;
    services.attemptEnded = [&](bool) { ended = true; };
    d->runWithScene(CandyGameScene::createScene(level, services));
    CandyGameScene* game = CandyGameScene::running();
    CandyMapLayer* board = game->getMapLayer();
    CandyGameLayer* layer = game->getGameLayer();
    ASSERT_GT(board->getRows(), 0);
    // Kept to show later that play had an effect: moves or seconds went down, or the score rose.
    const int startMoves = layer->getMovesLeft(), startSeconds = layer->getSecondsLeft();
    // dragFrame is -1 while no drag is under way. The press sets it to 0, the next frame sends the
    // move at 1, and the one after sends the release at 2 and puts it back to -1.
    int dragFrame = -1, swaps = 0;
    engine::Vec2 to;
    // The limit of 36000 frames, ten minutes at 60 frames a second, makes a level that never ends
    // fail instead of hanging the run.
    for (int n = 0; n < 60 * 600 && !ended; ++n) {
        CandyMoveMode* mode = board->getMoveMode();
        // A new drag waits until the scene has started, a move mode exists and the board takes
        // input; a touch sent earlier could be lost and still be counted as a swap.
        if (dragFrame < 0 && game->isStarted() && mode && mode->takesInput()) {
            int r, c, r2, c2;
            if (firstSwap(board, r, c, r2, c2)) {
                d->queueTouch(engine::TouchPhase::Began, worldOf(board->pieceAt(r, c)));
                // The target point is taken before anything moves, because the pieces leave their
                // places during the swap and the move and release must aim at the same spot.
                to = worldOf(board->pieceAt(r2, c2));
                dragFrame = 0;
                ++swaps;
            }
        } else if (dragFrame >= 0) {
            ++dragFrame;
            d->queueTouch(dragFrame == 1 ? engine::TouchPhase::Moved : engine::TouchPhase::Ended, to);
            if (dragFrame == 2) dragFrame = -1;
        }
        d->step();
    }
    EXPECT_TRUE(ended) << "level " << level << " after " << swaps << " swaps";
    EXPECT_GT(swaps, 0);
    EXPECT_TRUE(layer->getMovesLeft() < startMoves || layer->getSecondsLeft() < startSeconds ||
                layer->getScore() > 0);
    const auto s = layer->getAttemptState();
    EXPECT_TRUE(s == CandyGameLayer::AttemptState::Won || s == CandyGameLayer::AttemptState::Lost ||
                s == CandyGameLayer::AttemptState::OfferedRevival);
    for (auto& icon : layer->getPieceTargetIcons())
        std::printf("  %s %d/%d\n", icon->getKey().c_str(), icon->gettargetNowNum2(), icon->gettargetNum());
    std::printf("level %d: %s, score %d, stars %d, %d swaps\n", level, CandyGameLayer::attemptStateName(s),
                layer->getScore(), layer->getStarCount(), swaps);
    // The callback given to the scene refers to the local `ended`, so the Director is reset before
    // that variable goes away.
    d->reset();
}

// Range() leaves out its end value, so this runs levels 1 to 20.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelsTest, ::testing::Range(1, 21));

}  // namespace
