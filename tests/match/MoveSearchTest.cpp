// The move search behind the stalemate check and the hints.
#include "MatchTestSupport.h"
#include "match/CandyTutorialGate.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"

using Cells = std::vector<std::pair<int, int>>;

struct SearchCase {
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<std::string> picture;
    Cells found;  // the stalemate test's first move; empty: the board has none
    Cells hint;   // in the order shown; empty: no hint
};

class MoveSearch : public MatchTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    Cells search(CandyMoveSearch::Purpose purpose) {
        std::vector<CanyGameObj*> pieces;
        const bool any = mode->getMoveSearch().find(purpose, &pieces);
        Cells cells;
        for (CanyGameObj* p : pieces) cells.emplace_back(p->getRow(), p->getCol());
        EXPECT_EQ(any, !cells.empty());
        return cells;
    }
};

TEST_P(MoveSearch, FindsTheFirstMoveInBoardOrder) {
    const SearchCase& sc = GetParam();
    build(sc.picture);
    EXPECT_EQ(mode->CheckGameStalemate(), !sc.found.empty());
    EXPECT_EQ(search(CandyMoveSearch::Purpose::Stalemate), sc.found);
    EXPECT_EQ(search(CandyMoveSearch::Purpose::Hint), sc.hint);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, MoveSearch,
    ::testing::Values(
        SearchCase{"latinSquareHasNone", {"A B C", "B C A", "C A B"}, {}, {}},
        // Two diagonal specials side by side are not a move the search knows.
        SearchCase{"twoDiagonalSpecials", {"A:X B:X C", "B C A", "C A B"}, {}, {}},
        SearchCase{"lineSpecialAndBall", {"A:H N G", "G G G"}, {{0, 0}, {0, 1}}, {{0, 0}, {0, 1}}},
        // The stalemate test looks above a line special before below it, the hint below first.
        SearchCase{"lineSpecialBetweenTwoPartners",
                   {"G N G", "E S:H F", "D C:V E"},
                   {{1, 1}, {0, 1}},
                   {{1, 1}, {2, 1}}},
        // The last column is never the anchor of a colour pattern.
        SearchCase{"pairInLastColumn", {"G G A", "G G A", "G A B"}, {}, {}},
        // Pattern 1 (source above the target, left of the pair) wins over pattern 2 further on.
        SearchCase{"patternOneFirst",
                   {"A G G G G", "C A A B A"},
                   {{1, 1}, {1, 2}, {0, 0}},
                   {{1, 1}, {1, 2}, {0, 0}}},
        SearchCase{
            "gapFilledFromBelow", {"A B A G", "G A G G"}, {{0, 0}, {0, 2}, {1, 1}}, {{0, 0}, {0, 2}, {1, 1}}},
        // A gap held by a piece that matches nothing: a move for the stalemate test (the pair
        // matches), none for the hint (its anchor must match).
        SearchCase{"gapHeldByUnmatchablePiece", {"C A D", "A P A"}, {{1, 0}, {1, 2}, {0, 1}}, {}},
        // A colour ball next to a kind that cannot become special is no move for the search.
        SearchCase{"ballNextToUnspecialKind", {"N S G", "G G G"}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTest, ColourBallSwapWithUnspecialKindIsStillAccepted) {
    build({"N S G G", "S A B A"});
    frames(1);
    swap(0, 0, 0, 1);
    EXPECT_EQ(events.moves, 1);
    ASSERT_TRUE(stepUntil([&] { return at(1, 0) == nullptr || at(1, 0)->getIsRemoveing(); }, 60));
}

TEST_F(MatchTest, HintPulsesAfterFiveQuietSeconds) {
    build({"A G G G G", "C A A B A"});
    frames(1);
    CanyGameObj* a = at(1, 1);
    CanyGameObj* other = at(1, 3);
    const float rest = a->getScale();
    seconds(4.9f);
    EXPECT_FLOAT_EQ(a->getScale(), rest);
    seconds(0.2f);
    EXPECT_GT(a->getScale(), rest);
    EXPECT_FLOAT_EQ(other->getScale(), rest);
    bool tips = false;
    for (const auto& s : takeSounds()) tips = tips || s == "tips";
    EXPECT_TRUE(tips);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(a->getScale(), rest);
}

TEST_F(MatchTest, NoHintBeforeTheTutorialEndsOrWhenTheGameIsOver) {
    build({"A G G G G", "C A A B A"});
    tutorial->ended = false;
    frames(1);
    const float rest = at(1, 1)->getScale();
    seconds(5.1f);
    EXPECT_FLOAT_EQ(at(1, 1)->getScale(), rest);
    tutorial->ended = true;
    CandyUserData::sharedUserData()->setisGameFinished(true);
    seconds(5.0f);
    EXPECT_FLOAT_EQ(at(1, 1)->getScale(), rest);
    CandyUserData::sharedUserData()->setisGameFinished(false);
}

// The swaps the play mode takes: a run of three through either piece, or a combination (two
// specials, a colour ball with a matchable piece). Asking leaves the board as it was.
TEST_F(MatchTest, LegalSwapsAreTheSwapsThePlayModeTakes) {
    build({"A B A C", "C A C B", "B:H C:V B A"});
    std::vector<CanyGameObj*> before;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) before.push_back(at(r, c));
    std::vector<std::string> found;
    for (const CandyMoveMode::Swap& s : mode->legalSwaps())
        found.push_back(std::to_string(s.row) + std::to_string(s.col) + (s.dRow ? "v" : ">"));
    // (0,1) down lines up the As of row 0; (2,0) right swaps two specials; nothing else stands.
    EXPECT_EQ(found, (std::vector<std::string>{"01v", "20>"}));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(at(r, c), before[r * 4 + c]) << r << "," << c;
    EXPECT_FALSE(mode->swapStands(at(0, 0), at(0, 1)));
    EXPECT_TRUE(mode->swapStands(at(0, 1), at(1, 1)));
    EXPECT_TRUE(CandyMoveMode::isCombination(at(2, 0), at(2, 1)));
    EXPECT_FALSE(CandyMoveMode::isCombination(at(0, 0), at(0, 1)));
}
