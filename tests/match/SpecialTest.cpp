// Which chain makes which special, compounds, and special combinations.
#include "MatchTestSupport.h"
#include "match/CanyGameObj.h"

struct SpecialCase {
    friend void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<std::string> picture;
    int swapRow, swapCol, dRow, dCol;  // dRow == dCol == 0: no swap, the board forms it
    int row, col;                      // where the special appears
    const char* kind;
    SkillType skill;
};

class SpecialCreation : public MatchTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialCreation, ChainPutsItsSpecialInTheRightCell) {
    const SpecialCase& sc = GetParam();
    build(sc.picture);
    if (sc.dRow || sc.dCol) {
        ASSERT_TRUE(settle());
        swap(sc.swapRow, sc.swapCol, sc.dRow, sc.dCol);
    }
    CanyGameObj* before = at(sc.row, sc.col);  // after the swap: the piece that is replaced
    // The replacement takes the cell when the removal animation ends, before anything falls.
    ASSERT_TRUE(stepUntil([&] { return at(sc.row, sc.col) != before && at(sc.row, sc.col); }));
    EXPECT_EQ(key(sc.row, sc.col), sc.kind);
    EXPECT_EQ(at(sc.row, sc.col)->getObjSkillType(), sc.skill);
    int specials = 0;
    for (int r = 0; r < board->getRows(); ++r)
        for (int c = 0; c < board->getCols(); ++c)
            if (at(r, c) && at(r, c)->getObjSkillType() != SKILL_NONE) ++specials;
    EXPECT_EQ(specials, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, SpecialCreation,
    ::testing::Values(
        // The swapped piece in the middle of five becomes a colour ball of kind N.
        SpecialCase{"fiveSwappedMiddle", {"G G A G G", "A A B A A"}, 0, 2, 1, 0, 1, 2, "N", SKILL_HOMOCHROMY},
        // Falling fours: the piece the scan meets first.
        SpecialCase{"fourDown", {"A G", "A G", "A G", "A G"}, 0, 0, 0, 0, 0, 0, "A", SKILL_H},
        SpecialCase{"fourAcross", {"G G G G", "B B B B"}, 0, 0, 0, 0, 1, 0, "B", SKILL_V},
        // The swapped piece of four, not the first.
        SpecialCase{"fourSwapped", {"G G A G", "A A B A"}, 0, 2, 1, 0, 1, 2, "A", SKILL_V},
        // The swapped piece of five cannot become special: the run's first piece becomes the ball.
        SpecialCase{
            "fiveSwappedUnspecial", {"G G S G G", "S S B S S"}, 0, 2, 1, 0, 1, 0, "N", SKILL_HOMOCHROMY},
        SpecialCase{"L", {"A G G", "A G G", "A A A"}, 0, 0, 0, 0, 2, 0, "A", SKILL_X},
        // A plus: the scan meets the top of the upright first; the crossing piece takes the special.
        SpecialCase{"plus", {"G A G", "A A A", "G A G"}, 0, 0, 0, 0, 1, 1, "A", SKILL_X},
        SpecialCase{"TWithBarOfFive",
                    {"A A A A A", "G G A G G", "G G A G G"},
                    0,
                    0,
                    0,
                    0,
                    0,
                    2,
                    "N",
                    SKILL_HOMOCHROMY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTest, SwappedPieceThatCannotBecomeSpecialLeavesItToTheFirst) {
    // S cannot become special: the run's first piece gets the line special instead.
    build({"G G S G", "S S B S"});
    ASSERT_TRUE(settle());
    swap(0, 2, 1, 0);
    CanyGameObj* first = at(1, 0);
    ASSERT_TRUE(stepUntil([&] { return at(1, 0) != first && at(1, 0); }));
    EXPECT_EQ(at(1, 0)->getObjSkillType(), SKILL_V);
}

TEST_F(MatchTest, SwapThatMakesTwoFoursGivesEachSwappedPieceItsSpecial) {
    build({"A A B A G", "B B A B G", "G G G G G"});
    ASSERT_TRUE(settle());
    swap(0, 2, 1, 0);
    CanyGameObj* up = at(0, 2);
    CanyGameObj* down = at(1, 2);
    ASSERT_TRUE(stepUntil([&] { return at(0, 2) != up && at(0, 2) && at(1, 2) != down && at(1, 2); }));
    EXPECT_EQ(key(0, 2), "A");
    EXPECT_EQ(at(0, 2)->getObjSkillType(), SKILL_V);
    EXPECT_EQ(key(1, 2), "B");
    EXPECT_EQ(at(1, 2)->getObjSkillType(), SKILL_V);
}

TEST_F(MatchTest, CompoundMergesIntoTheSwappedPiecesCell) {
    build({"L L B G", "G G L G"});
    ASSERT_TRUE(settle());
    swap(1, 2, -1, 0);
    ASSERT_TRUE(stepUntil([&] { return key(0, 2) == "M"; }, 120));
    EXPECT_NE(key(0, 0), "M");
    EXPECT_NE(key(0, 1), "M");
    ASSERT_TRUE(settle());
    EXPECT_EQ(key(0, 2), "M");
    EXPECT_NE(key(0, 0), "L");
    EXPECT_NE(key(0, 1), "L");
}

TEST_F(MatchTest, CompoundFormedByTheBoardMergesIntoItsFirstPiece) {
    build({"G L L L", "G G G G"});
    ASSERT_TRUE(stepUntil([&] { return key(0, 1) == "M"; }, 120));
    ASSERT_TRUE(settle());
    EXPECT_EQ(key(0, 1), "M");
    EXPECT_NE(key(0, 2), "M");
    EXPECT_NE(key(0, 3), "M");
}

TEST_F(MatchTest, CompoundWithoutMergeTargetIsRemovedWhole) {
    build({"Q Q Q", "G G G"});
    ASSERT_TRUE(settle());
    for (int c = 0; c < 3; ++c) EXPECT_NE(key(0, c), "Q");
    for (int c = 0; c < 3; ++c) EXPECT_NE(key(0, c), "M");
}

// ---- combinations: A (dragged, at (2, 1)) swapped onto B at (2, 2); the blasts are centred on
// (2, 2). The maps show what the combination marks in the frame it fires, on the top five rows;
// the sixth row only holds a move, so the board is not reshuffled before the swap.
struct ComboCase {
    friend void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* first;
    const char* second;
    std::vector<std::string> hits;
};

class Combination : public MatchTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(Combination, MarksItsArea) {
    const ComboCase& cc = GetParam();
    const std::string a = cc.first, b = cc.second;
    build({"C D E F C", "E F C D E", "C " + a + " " + b + " F C", "E F C D E", "C D E F C", "A A B A D"});
    ASSERT_TRUE(settle());
    CanyGameObj* first = at(2, 1);
    swap(2, 1, 0, 1);
    EXPECT_EQ(events.moves, 1);
    ASSERT_TRUE(stepUntil([&] { return !first->getActionByTag(CandyMoveMode::kCombineTag); }, 60));
    EXPECT_EQ(hitMap(5), cc.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Combination,
    ::testing::Values(
        ComboCase{"LineAndLine", "A:H", "B:V", {"..x..", "..x..", "xxxxx", "..x..", "..x.."}},
        ComboCase{"RowAndBomb", "A:H", "B:BOMB", {".....", "xxxxx", "xxxxx", "xxxxx", "....."}},
        ComboCase{"ColumnAndBomb", "A:V", "B:BOMB", {".xxx.", ".xxx.", ".xxx.", ".xxx.", ".xxx."}},
        ComboCase{"BombAndRow", "A:BOMB", "B:H", {".....", "xxxxx", "xxxxx", "xxxxx", "....."}},
        ComboCase{"BombAndBomb", "A:BOMB", "B:BOMB", {"xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxxxx"}},
        ComboCase{"BombAndDiagonal", "A:BOMB", "B:X", {"x...x", ".x.x.", ".xx..", ".x.x.", "x...x"}},
        ComboCase{"RowAndDiagonal", "A:H", "B:X", {"x...x", ".x.x.", "xxxxx", ".x.x.", "x...x"}},
        // Two diagonal specials hit all eight directions.
        ComboCase{"DiagonalAndDiagonal", "A:X", "B:X", {"x.x.x", ".xxx.", "xxxxx", ".xxx.", "x.x.x"}},
        ComboCase{"CrossAndLine", "A:HV", "B:H", {".....", ".....", ".....", ".....", "....."}},
        // Two colour balls: every coloured piece.
        ComboCase{"BallAndBall", "N", "N", {"xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxxxx"}},
        // A colour ball and a plain piece: the piece's colour, wherever it is.
        ComboCase{"BallAndPlain", "N", "D", {".x...", "...x.", ".xx..", "...x.", ".x..."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTest, ColourBallWithUnmatchableKindFallsBackToTheChainTest) {
    build({"N P G G", "A A B A"});
    ASSERT_TRUE(settle());
    swap(0, 0, 0, 1);
    frames(30);
    EXPECT_EQ(events.moves, 0);
    EXPECT_EQ(key(0, 0), "N");
    EXPECT_EQ(key(0, 1), "P");
}
