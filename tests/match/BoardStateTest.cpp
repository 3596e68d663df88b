// The board's questions (at rest, settled, takes input, what a piece is doing) followed through
// a real swap, a reshuffle and a running tool.
#include "MatchTestSupport.h"
#include "match/CanyGameObj.h"

namespace {
constexpr unsigned kAnyState =
    CandyMoveMode::kMoving | CandyMoveMode::kFalling | CandyMoveMode::kMarked | CandyMoveMode::kRemoving;
}

// A A B C with an A below the B: the swap, the removal and the refill each show on the board,
// and while any of them does the board is neither at rest nor open to a swap.
TEST_F(MatchTest, BoardQuestionsFollowOneSwapToRest) {
    build({"A A B C", "D E A F", "C D E F"});
    ASSERT_TRUE(settle());
    EXPECT_TRUE(mode->isAtRest());
    EXPECT_FALSE(mode->anyMotion());
    swap(0, 2, 1, 0);
    unsigned seen = 0;
    bool waitedForRules = true;
    ASSERT_TRUE(stepUntil([&] {
        unsigned now = 0;
        for (unsigned s : {CandyMoveMode::kMoving, CandyMoveMode::kFalling, CandyMoveMode::kMarked,
                           CandyMoveMode::kRemoving})
            if (mode->anyPiece(s)) now |= s;
        seen |= now;
        if (now) {
            EXPECT_FALSE(mode->isAtRest());
            EXPECT_FALSE(mode->takesInput());
        }
        // The level rules wait while a piece moves, falls or is removed.
        if ((now & ~CandyMoveMode::kMarked) && !mode->anyMotion()) waitedForRules = false;
        return !now && mode->takesInput();
    }));
    EXPECT_EQ(seen, kAnyState);
    EXPECT_TRUE(waitedForRules);
    EXPECT_EQ(events.moves, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(mode->motionAt(r, c), CandyMoveMode::Motion::None) << r << "," << c;
}

// A board with no move is at rest but not settled until its reshuffle is over; a running tool
// keeps a settled board from taking a swap.
TEST_F(MatchTest, TakesInputWaitsForTheReshuffleAndForTools) {
    build({"A B C", "B C A", "C A B"});
    ASSERT_TRUE(stepUntil([&] { return mode->getIsReshuffling(); }, 120));
    EXPECT_TRUE(mode->isAtRest());
    EXPECT_FALSE(mode->isSettled());
    EXPECT_FALSE(mode->takesInput());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(mode->CheckGameStalemate());
    board->setBusy(true);
    frames(1);
    EXPECT_TRUE(mode->isSettled());
    EXPECT_FALSE(mode->takesInput());
    board->setBusy(false);
    frames(1);
    EXPECT_TRUE(mode->takesInput());
}
