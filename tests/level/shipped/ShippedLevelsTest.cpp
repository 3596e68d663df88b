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
#include "level/CandyLevelHooks.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"

namespace {

bool same(CanyGameObj* a, CanyGameObj* b) {
    return a && b && a->getKind().canMatch == "Y" && b->getKind().canMatch == "Y" &&
           a->getKind().colour == b->getKind().colour;
}

// The first swap in index order that lines up three.
bool findSwap(CandyMapLayer* board, int& r, int& c, int& r2, int& c2) {
    const int rows = board->getRows(), cols = board->getCols();
    auto at = [&](int rr, int cc) -> CanyGameObj* {
        if (rr < 0 || cc < 0 || rr >= rows || cc >= cols) return nullptr;
        if (rr == r && cc == c) return board->pieceAt(r2, c2);
        if (rr == r2 && cc == c2) return board->pieceAt(r, c);
        return board->pieceAt(rr, cc);
    };
    auto movable = [&](int rr, int cc) {
        CanyGameObj* p = board->pieceAt(rr, cc);
        return p && p->getKind().canMove == "Y" && board->getRemoveLogic()->isCanMove(p);
    };
    auto runAt = [&](int rr, int cc) {
        CanyGameObj* p = at(rr, cc);
        for (int k = -2; k <= 0; ++k) {
            if (same(p, at(rr, cc + k)) && same(p, at(rr, cc + k + 1)) && same(p, at(rr, cc + k + 2)))
                return true;
            if (same(p, at(rr + k, cc)) && same(p, at(rr + k + 1, cc)) && same(p, at(rr + k + 2, cc)))
                return true;
        }
        return false;
    };
    for (r = 0; r < rows; ++r) {
        for (c = 0; c < cols; ++c) {
            for (int d = 0; d < 2; ++d) {
                r2 = r + d;
                c2 = c + 1 - d;
                if (r2 >= rows || c2 >= cols || !movable(r, c) || !movable(r2, c2)) continue;
                if (runAt(r, c) || runAt(r2, c2)) return true;
            }
        }
    }
    return false;
}

engine::Vec2 worldOf(engine::Node* n) {
    return n->getParent()->convertToWorldSpace(n->getPosition());
}

class ShippedLevelsTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        engine::setLogQuiet(true);
        engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
        char tmpl[] = "/tmp/candy-shipped-XXXXXX";
        engine::FileUtils::getInstance()->setWritablePath(mkdtemp(tmpl));
    }
};

TEST_P(ShippedLevelsTest, PlaysToItsEnd) {
    const int level = GetParam();
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    d->setFrameSize(720, 1280);
    d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    engine::randomSeed(level);
    bool ended = false;
    CandyLevelHooks::reset();
    CandyLevelHooks::ops().attemptEnded = [&](bool) { ended = true; };
    d->runWithScene(CandyGameScene::createScene(level));
    auto* game = static_cast<CandyGameScene*>(d->getRunningScene()->getChildByTag(CandyGameScene::kTag));
    CandyMapLayer* board = game->getMapLayer();
    CandyGameLayer* layer = game->getGameLayer();
    ASSERT_GT(board->getRows(), 0);
    const int startMoves = layer->getMovesLeft(), startSeconds = layer->getSecondsLeft();
    int dragFrame = -1, swaps = 0;
    engine::Vec2 to;
    for (int n = 0; n < 60 * 600 && !ended; ++n) {
        auto* mode = dynamic_cast<CandyMoveMode*>(board->getRemoveLogic());
        if (dragFrame < 0 && game->isStarted() && mode && mode->getCanTouch() && mode->isAtRest()) {
            int r, c, r2, c2;
            if (findSwap(board, r, c, r2, c2)) {
                d->queueTouch(engine::TouchPhase::Began, worldOf(board->pieceAt(r, c)));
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
    d->reset();
    CandyLevelHooks::reset();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelsTest, ::testing::Range(1, 21));

}  // namespace
