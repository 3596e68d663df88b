// Reshuffling a board that has no move left.
#include <algorithm>
#include <set>

#include "MatchTestSupport.h"
#include "match/CanyGameObj.h"

using fixture::anyLineHas;

class Reshuffle : public MatchTest {
protected:
    // Pieces of the cells in `cells`, by cell.
    std::vector<CanyGameObj*> piecesIn(const std::vector<std::pair<int, int>>& cells) const {
        std::vector<CanyGameObj*> out;
        for (const auto& rc : cells) out.push_back(at(rc.first, rc.second));
        return out;
    }
    bool reshuffleRuns() {
        return stepUntil([&] { return mode->getIsReshuffling(); }, 120) &&
               stepUntil([&] { return !mode->getIsReshuffling(); }, 600);
    }
    void expectConsistentMatrix() const {
        for (int r = 0; r < board->getRows(); ++r)
            for (int c = 0; c < board->getCols(); ++c)
                if (CanyGameObj* p = at(r, c)) {
                    EXPECT_EQ(p->getRow(), r);
                    EXPECT_EQ(p->getCol(), c);
                    EXPECT_EQ(p->getParent(), board);
                }
    }
};

// Only the two diagonal specials could be swapped, which the search does not count.
TEST_F(Reshuffle, MovesOnlyMovableMatchablePiecesAmongTheirOwnCells) {
    build({"A:X B:X C G", "B   C   A G", "C   A   B G", "G   G   G G"});
    std::vector<std::pair<int, int>> shuffled, fixed;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) (r < 3 && c < 3 ? shuffled : fixed).emplace_back(r, c);
    const std::vector<CanyGameObj*> before = piecesIn(shuffled), walls = piecesIn(fixed);
    ASSERT_TRUE(stepUntil([&] { return !mode->getShufflePool().empty(); }, 120));
    // Shrunk (0.5 s) and waiting to be moved (until 0.55 s): no touch is taken.
    frames(31);
    EXPECT_EQ(at(0, 0)->getScale(), 0.0f);
    EXPECT_FALSE(mode->getCanTouch());
    ASSERT_TRUE(reshuffleRuns());
    EXPECT_TRUE(mode->CheckGameStalemate());
    EXPECT_EQ(piecesIn(fixed), walls);
    const std::vector<CanyGameObj*> after = piecesIn(shuffled);
    EXPECT_EQ(std::set<CanyGameObj*>(after.begin(), after.end()),
              std::set<CanyGameObj*>(before.begin(), before.end()));
    EXPECT_NE(after, before);
    expectConsistentMatrix();
    // The pieces grow back to their size.
    seconds(0.6f);
    for (CanyGameObj* p : after) EXPECT_FLOAT_EQ(p->getScale(), p->getScaleFactor());
}

TEST_F(Reshuffle, BoardThatHasAMoveAgainByThenIsLeftAlone) {
    build({"A B C G", "B C A G", "C A B G", "G G G G"});
    ASSERT_TRUE(stepUntil([&] { return mode->getIsReshuffling(); }, 120));
    CanyGameObj* c = at(0, 2);
    CanyGameObj* a = at(1, 2);
    // The board changes before the delayed reshuffle starts: row 1 now reads B C C, and the C
    // below its left end can complete it.
    board->setPieceAt(0, 2, a);
    board->setPieceAt(1, 2, c);
    a->setRow(0);
    c->setRow(1);
    ASSERT_TRUE(stepUntil([&] { return !mode->getIsReshuffling(); }, 120));
    EXPECT_EQ(at(0, 2), a);
    EXPECT_FLOAT_EQ(a->getScale(), a->getScaleFactor());
}

// A removal that starts while the pieces are shrunk (the end-of-level bonus firing a special,
// say) takes a piece of the pool off the board: the reshuffle is dropped rather than dealing
// the dead piece out again, and the board refills and comes to rest.
TEST_F(Reshuffle, PieceRemovedWhileShrunkIsNotDealtOutAgain) {
    build({"A B C G", "B C A G", "C A B G", "G G G G"});
    ASSERT_TRUE(stepUntil([&] { return !mode->getShufflePool().empty(); }, 120));
    // Held, so a new piece cannot take its address once it leaves the board.
    engine::RefPtr<CanyGameObj> gone(at(1, 1));
    gone->setIsNeedRemove(true);
    logs.take();
    ASSERT_TRUE(stepUntil([&] { return !mode->getIsReshuffling(); }, 120));
    EXPECT_TRUE(anyLineHas(logs.take(), "reshuffle; it is abandoned"));
    ASSERT_TRUE(settle());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            ASSERT_NE(at(r, c), nullptr) << r << "," << c;
            EXPECT_NE(at(r, c), gone.get());
            EXPECT_FALSE(at(r, c)->getIsRemoveing());
        }
    expectConsistentMatrix();
}

// Fewer than three pieces of every colour: no arrangement has a move, so the pieces get new
// kinds from the level's spawn weights until one does.
TEST_F(Reshuffle, BoardWithNoPossibleArrangementDrawsNewKinds) {
    BoardPicture level = matchPicture({"A B C G", "D E A G", "B C D G", "G G G G"});
    level.spawn = {{"A", 1}, {"B", 1}, {"C", 1}};
    build(level);
    logs.take();
    ASSERT_TRUE(reshuffleRuns());
    const auto log = logs.take();
    EXPECT_TRUE(anyLineHas(log, "drawing new kinds"));
    EXPECT_FALSE(anyLineHas(log, "reshuffle stops"));
    EXPECT_TRUE(mode->CheckGameStalemate());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(key(3, i), "G");
        EXPECT_EQ(key(i, 3), "G");
    }
    expectConsistentMatrix();
}

// Two pieces can never make a move: the reshuffle gives up with a log line, does not start
// again until the board changes, and tells the level that the attempt cannot go on.
TEST_F(Reshuffle, HopelessBoardEndsTheReshuffleAndTheAttempt) {
    build({"A B G", "G G G"});
    logs.take();
    ASSERT_TRUE(reshuffleRuns());
    EXPECT_TRUE(anyLineHas(logs.take(), "reshuffle stops"));
    seconds(3);
    EXPECT_FALSE(mode->getIsReshuffling());
    EXPECT_GT(events.noMove, 0);
    expectConsistentMatrix();
}

// Once every reshuffle has failed a move is built in: two plain pieces take the colour of a
// third so that one swap lines up three, and no run stands on the board.
TEST_F(Reshuffle, MoveIsBuiltWhereThreePlainPiecesAndASwappableGapAllow) {
    build({"A B K", "G G C"});  // the bear is movable but matches nothing
    ASSERT_TRUE(mode->buildMove());
    EXPECT_EQ(key(0, 0), "A");
    EXPECT_EQ(key(0, 1), "A");
    EXPECT_EQ(key(1, 2), "A");
    EXPECT_TRUE(mode->CheckGameStalemate());
    expectConsistentMatrix();

    TearDown();
    SetUp();
    build({"A B G", "C D G"});  // no three cells in a line
    EXPECT_FALSE(mode->buildMove());
    EXPECT_EQ(key(0, 1), "B");
    EXPECT_EQ(key(1, 0), "C");
    expectConsistentMatrix();
}

// The move search does not see every swap the game takes (diagonal specials side by side, a
// line in the last column). When no reshuffle finds a move the search can see, the attempt
// still goes on while some swap stands, and that swap is taken.
TEST_F(Reshuffle, GivingUpStillLeavesASwapThatStands) {
    struct Case {
        const char* what;
        BoardPicture picture;
        int row, col, dRow, dCol;  // the swap that stands
    };
    const Case cases[] = {
        // Nothing the reshuffle may move: it gives up at once.
        {"unmatchable diagonal specials", matchPicture({"P:X P:X G", "G   G   G"}), 0, 0, 0, 1},
        // The two specials only trade places, deal after deal, and no move can be built.
        {"diagonal specials in the last column", matchPicture({"G A:X", "G A:X", "G G"}), 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        build(c.picture);
        logs.take();
        ASSERT_TRUE(reshuffleRuns());
        seconds(2);
        EXPECT_EQ(events.noMove, 0);
        EXPECT_TRUE(anyLineHas(logs.take(), "a swap stands"));
        ASSERT_TRUE(settle());
        ASSERT_FALSE(mode->legalSwaps().empty());
        const int moves = events.moves;
        swap(c.row, c.col, c.dRow, c.dCol);
        EXPECT_EQ(events.moves, moves + 1);
    }
}

// A board open only in its last column: the search never anchors there, so every reshuffle
// fails, but the pieces are dealt on until a swap stands and the attempt goes on.
TEST_F(Reshuffle, LastColumnBoardIsDealtUntilASwapStands) {
    build(matchPicture({"G C", "G D", "G C", "G C"}));
    ASSERT_TRUE(reshuffleRuns());
    ASSERT_TRUE(settle());
    EXPECT_EQ(events.noMove, 0);
    EXPECT_FALSE(mode->legalSwaps().empty());
    expectConsistentMatrix();
}
