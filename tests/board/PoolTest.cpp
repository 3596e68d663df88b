/*
 * Checks how skeletons of pieces and removal effects are lent out, held back while they still play
 * and used again. Pieces and effects have separate lists in the shared pool, each with its own
 * lookup by key. The tests step frames to just before and just after an animation ends, because a
 * skeleton handed out while playing would be taken from a node still on screen.
 */
#include "BoardTestSupport.h"
#include "board/MyArmature.h"
#include "board/MyArmaturePool.h"
#include "match/CanyGameObj.h"

namespace {
MyArmaturePool* pool() {
    return MyArmaturePool::SharedArmaturePool();
}
}  // namespace

TEST_F(BoardTest, RemovedPieceSkeletonIsFreeOnlyOnceItsAnimationStopped) {
    build(1, BoardPicture({"A B C"}));
    engine::RefPtr<CanyGameObj> piece = at(0, 0);
    engine::RefPtr<MyArmature> skeleton = piece->getSkeleton();
    piece->RemoveObj(SKILL_NONE);
    frames(19);  // the removal step, then "RemoveEnd" 18 frames into "_Remove"
    EXPECT_EQ(at(0, 0), nullptr);
    EXPECT_EQ(pool()->getMyArmatureByKey("candy_A"), nullptr);  // still playing
    // The position is already empty, but the old skeleton is busy, so a new piece of the same kind
    // gets another one.
    CanyGameObj* sameFrame = CanyGameObj::create(0, 0, "A", false);
    EXPECT_NE(sameFrame->getSkeleton(), skeleton.get());
    EXPECT_EQ(piece->getParent(), board);

    // Frame 25 in all: one for the removal step and 24 for the animation.
    frames(6);  // "_Remove" ends
    EXPECT_EQ(pool()->getMyArmatureByKey("candy_A"), skeleton.get());
    EXPECT_FALSE(skeleton->getIsUse());
    EXPECT_EQ(piece->getParent(), nullptr);
    EXPECT_EQ(skeleton->getParent(), nullptr);
    CanyGameObj* later = CanyGameObj::create(0, 0, "A", false);
    EXPECT_EQ(later->getSkeleton(), skeleton.get());
    EXPECT_TRUE(skeleton->getIsUse());
}

TEST_F(BoardTest, PoolHandsOutFreeSkeletonsFirstInFirstOut) {
    build(1, BoardPicture({"A B"}));
    engine::RefPtr<MyArmature> first = MyArmature::create("candy_C");
    engine::RefPtr<MyArmature> second = MyArmature::create("candy_C");
    // The lookup goes by key and skips skeletons in use, so both values are set before the push.
    // The board has only A and B pieces, so these two are the pool's only candy_C entries.
    for (MyArmature* a : {first.get(), second.get()}) {
        a->setKey("candy_C");
        a->setIsUse(false);
        pool()->pushMyArmature(a);
    }
    EXPECT_EQ(pool()->getMyArmatureByKey("candy_C"), first.get());
    // The lookup itself reserves nothing; marking the first as in use is what makes the second
    // come up.
    first->setIsUse(true);
    EXPECT_EQ(pool()->getMyArmatureByKey("candy_C"), second.get());
    EXPECT_EQ(pool()->getMyArmatureByKey("candy_D"), nullptr);
}

TEST_F(BoardTest, RemovalEffectWaitsUntilItStopsPlaying) {
    build(1, BoardPicture({"A B"}));
    board->showRemove(at(0, 0));
    ASSERT_EQ(pool()->getEffectSkeletons().size(), 1u);
    engine::RefPtr<MyArmature> fx = pool()->getEffectSkeletons()[0].get();
    engine::Node* holder = fx->getParent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getTag(), CandyMapLayer::kRemoveEffectTag);
    EXPECT_EQ(pool()->getNewMyArmatureByKey("candy_A"), nullptr);  // in use

    // The effect goes onto a waiting list, which is gone through after each Director step. After
    // 10 frames it is still there, and after 24 it is free and off its holder.
    pool()->pushRemoveedChange(fx.get());  // handed back early, while it still plays
    frames(10);
    EXPECT_EQ(pool()->getEffectWaiting().size(), 1u);
    EXPECT_EQ(holder->getParent(), board);
    frames(14);  // "_Remove" is 24 frames long
    EXPECT_TRUE(pool()->getEffectWaiting().empty());
    EXPECT_EQ(pool()->getNewMyArmatureByKey("candy_A"), fx.get());
    EXPECT_EQ(fx->getParent(), nullptr);

    board->showRemove(at(0, 1));  // another kind: a new effect
    EXPECT_EQ(pool()->getEffectSkeletons().size(), 2u);
}

TEST_F(BoardTest, DeleteArmatureEmptiesThePool) {
    build(1, BoardPicture({"A B C", "D E A"}));
    board->showRemove(at(0, 0));
    // Lets the effect finish first, so that the pool really has a free one to lose.
    frames(25);
    ASSERT_NE(pool()->getNewMyArmatureByKey("candy_A"), nullptr);
    pool()->deleteArmature();
    EXPECT_TRUE(pool()->getPieceSkeletons().empty());
    EXPECT_TRUE(pool()->getEffectSkeletons().empty());
    for (const char* key : {"candy_A", "candy_B", "candy_C", "candy_D", "candy_E"}) {
        EXPECT_EQ(pool()->getMyArmatureByKey(key), nullptr);
        EXPECT_EQ(pool()->getNewMyArmatureByKey(key), nullptr);
    }
    // The matrix still holds the piece, so it can be asked for its parent, but its node has left
    // the board.
    EXPECT_EQ(at(0, 0)->getParent(), nullptr);  // pieces went with their skeletons
}
