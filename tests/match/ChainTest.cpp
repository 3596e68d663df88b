// Swaps, chain detection and scoring.
#include <algorithm>

#include "MatchTestSupport.h"
#include "match/CanyGameObj.h"

namespace {
bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
}  // namespace

// Moving the A from row 2 up into column 2 turns row 1 into A A A C G. The rows of G are filler:
// they do not count as runs here or in the cases below.
TEST_F(MatchTest, SwapThatLinesUpThreeStandsAndScoresTen) {
    build({"G G G G G", "A A B C G", "G G A G G"});
    ASSERT_TRUE(settle());
    swap(2, 2, -1, 0);  // the A below the B moves up
    // Stops as soon as the pieces are marked, while they are still on the board and their score
    // can be read.
    ASSERT_TRUE(stepUntil([&] { return hit(1, 0); }, 60));
    EXPECT_EQ(events.moves, 1);
    EXPECT_EQ(key(1, 2), "A");
    EXPECT_EQ(key(2, 2), "B");
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(hit(1, c)) << c;
        EXPECT_EQ(at(1, c)->getScore(), 10) << c;
        EXPECT_EQ(at(1, c)->getRemoveCount(), 3);
    }
    EXPECT_FALSE(hit(1, 3));
    EXPECT_FALSE(hit(2, 2));
}

// The score is 10 for three pieces and 5 more for each further one, so six give 25. removeNumType
// is 1 when the group is taken along a row and 0 when it is taken down a column.
struct RunCase {
    // GoogleTest finds this by its name and prints the case name in failures instead of raw bytes.
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<std::string> picture;
    int pieces, score, removeNumType;
};

class RunScoring : public MatchTest, public ::testing::WithParamInterface<RunCase> {};

// The first scan marks the whole group with its size and score.
TEST_P(RunScoring, GroupIsMarkedAndScored) {
    const RunCase& rc = GetParam();
    build(rc.picture);
    frames(1);
    int marked = 0;
    for (int r = 0; r < board->getRows(); ++r)
        for (int c = 0; c < board->getCols(); ++c) {
            if (!hit(r, c)) continue;
            ++marked;
            EXPECT_EQ(at(r, c)->getScore(), rc.score) << r << "," << c;
            EXPECT_EQ(at(r, c)->getRemoveCount(), rc.pieces);
            EXPECT_EQ(at(r, c)->getRemoveNumType(), rc.removeNumType);
        }
    // The count also catches a piece marked outside the group, which the checks in the loop might
    // let through.
    EXPECT_EQ(marked, rc.pieces);
}

// A corner piece counts once: the L is three down and three across with one shared, so 5 pieces
// and 20 points. In longerRow the row of four beats the column of three, which gives type 1 and 4
// + 3 - 1 = 6 pieces.
INSTANTIATE_TEST_SUITE_P(Runs, RunScoring,
                         ::testing::Values(RunCase{"three", {"A A A G G", "G G G G G"}, 3, 10, 1},
                                           RunCase{"four", {"A A A A G", "G G G G G"}, 4, 15, 1},
                                           RunCase{"five", {"A A A A A", "G G G G G"}, 5, 20, 1},
                                           RunCase{"fourDown", {"A G", "A G", "A G", "A G"}, 4, 15, 0},
                                           RunCase{"L", {"A G G", "A G G", "A A A"}, 5, 20, 0},
                                           // Equal runs through the anchor: the vertical one is taken.
                                           RunCase{"tie", {"A A A", "A G G", "A G G"}, 5, 20, 0},
                                           RunCase{"longerRow", {"A A A A", "A G G G", "A G G G"}, 6, 25, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTest, RefusedSwapGoesThereAndBackAndCostsNothing) {
    build({"A B G G", "C C D C"});
    ASSERT_TRUE(settle());
    CanyGameObj* a = at(0, 0);
    CanyGameObj* b = at(0, 1);
    const engine::Vec2 home = centre(0, 0), there = centre(0, 1);
    swap(0, 0, 0, 1, false);  // pressed and dragged; the finger stays down
    EXPECT_TRUE(contains(takeSounds(), "error"));
    // The board still holds both pieces in their old cells; only their drawn positions travel, 12
    // frames each way at 60 frames a second.
    EXPECT_EQ(at(0, 0), a);
    EXPECT_EQ(at(0, 1), b);
    frames(12);  // 0.2 s: the swap's movement starts stepping on the frame after the drag
    EXPECT_FLOAT_EQ(a->getPositionX(), there.x);
    EXPECT_FLOAT_EQ(b->getPositionX(), home.x);
    frames(12);  // 0.4 s: back home
    EXPECT_FLOAT_EQ(a->getPositionX(), home.x);
    EXPECT_FLOAT_EQ(b->getPositionX(), there.x);
    EXPECT_EQ(a->getRow(), 0);
    EXPECT_EQ(a->getCol(), 0);
    EXPECT_EQ(events.moves, 0);

    // While the touch is held the pair survives the scans, and moving again retries the swap.
    frames(30);
    EXPECT_EQ(mode->getFirstObj(), a);
    EXPECT_EQ(mode->getSecondObj(), b);
    engine::Director::getInstance()->queueTouch(engine::TouchPhase::Moved, there);
    frames(1);
    EXPECT_TRUE(contains(takeSounds(), "error"));
    ASSERT_TRUE(settle());
    // Releasing the finger is what clears the remembered pair.
    engine::Director::getInstance()->queueTouch(engine::TouchPhase::Ended, there);
    frames(2);
    EXPECT_EQ(mode->getFirstObj(), nullptr);
    EXPECT_EQ(mode->getSecondObj(), nullptr);
    EXPECT_EQ(events.moves, 0);
}

// Unlike a refused swap between two pieces, these make no error sound and move nothing, because
// there is no second piece to swap with.
TEST_F(MatchTest, SwapOntoEmptyCellOrOffTheBoardDoesNothing) {
    BoardPicture level = matchPicture({"A _ G", "G G G"});
    level.cells = {"X 0 X", "X X X"};  // a wall: the cell never holds a piece
    build(level);
    ASSERT_TRUE(settle(600));
    CanyGameObj* a = at(0, 0);
    swap(0, 0, 0, 1);   // onto the wall
    swap(0, 0, -1, 0);  // off the top edge
    swap(0, 0, 0, -1);  // off the left edge
    frames(30);
    EXPECT_EQ(at(0, 0), a);
    EXPECT_FLOAT_EQ(a->getPositionX(), centre(0, 0).x);
    EXPECT_EQ(events.moves, 0);
    EXPECT_FALSE(contains(takeSounds(), "error"));
}

// The board and the swap are those of the first test, where the move lines up three, so the
// refusal can only come from the disabled piece.
TEST_F(MatchTest, DisabledPieceRefusesTheTouch) {
    build({"G G G G G", "A A B C G", "G G A G G"});
    ASSERT_TRUE(settle());
    at(2, 2)->setEnabled(false);
    swap(2, 2, -1, 0);
    frames(20);
    EXPECT_EQ(events.moves, 0);
    EXPECT_EQ(key(1, 2), "B");
    EXPECT_FALSE(mode->getIsTouching());
}

// Four in a row leave a special piece of type SKILL_V in the leftmost cell.
TEST_F(MatchTest, NewSpecialIsProtectedUntilTheNextScan) {
    build({"G G G G G", "A A A A G"});
    CanyGameObj* leftmost = at(1, 0);
    // Waits until the cell holds another pointer. An empty cell would also end the wait, so the
    // null check below has to come before the piece is used.
    ASSERT_TRUE(stepUntil([&] { return at(1, 0) != leftmost; }));
    CanyGameObj* special = at(1, 0);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->getObjSkillType(), SKILL_V);
    EXPECT_TRUE(special->getIgnoreCheck());
    // The protection lasts a single frame: the flag is set when the piece appears and cleared by
    // the next step.
    frames(1);
    EXPECT_FALSE(special->getIgnoreCheck());
}
