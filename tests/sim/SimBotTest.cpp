// The bots' view of a board must be the game's: every swap a bot lists is one the game takes,
// every swap it leaves out one the game refuses, and looking leaves the board as it was.
#include <algorithm>
#include <sstream>

#include "../match/MatchTestSupport.h"
#include "SimBot.h"
#include "SimSceneBoard.h"
#include "match/CanyGameObj.h"

namespace {

struct PairCase {
    std::vector<std::string> picture;
    int row, col, dRow, dCol;
};

std::vector<PairCase> everyPair(const std::vector<std::vector<std::string>>& pictures) {
    std::vector<PairCase> out;
    for (const auto& p : pictures) {
        std::istringstream first(p[0]);
        int cols = 0;
        for (std::string w; first >> w;) ++cols;
        const int rows = (int)p.size();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (c + 1 < cols) out.push_back({p, r, c, 0, 1});
                if (r + 1 < rows) out.push_back({p, r, c, 1, 0});
            }
    }
    return out;
}

class BotAgreesWithGame : public MatchTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(BotAgreesWithGame, ListedExactlyWhenTheGameTakesIt) {
    const PairCase& pc = GetParam();
    build(pc.picture);
    frames(1);
    ASSERT_TRUE(settle());

    std::vector<CanyGameObj*> before(board->pieceMatrix.size());
    for (size_t i = 0; i < before.size(); ++i) before[i] = board->pieceMatrix[i].get();
    SimSceneBoard view(nullptr, board);
    const std::vector<SimSwap> swaps = SimBot::legalSwaps(view);
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(board->pieceMatrix[i].get(), before[i]) << "position " << i;
        if (before[i]) {
            EXPECT_EQ(before[i]->getRow() * board->getCols() + before[i]->getCol(), (int)i);
        }
    }

    SimSwap s;
    s.row = pc.row;
    s.col = pc.col;
    s.dRow = pc.dRow;
    s.dCol = pc.dCol;
    const bool listed = std::find(swaps.begin(), swaps.end(), s) != swaps.end();
    swap(pc.row, pc.col, pc.dRow, pc.dCol);
    frames(2);
    EXPECT_EQ(events.moves == 1, listed)
        << "swap " << pc.row << " " << pc.col << (pc.dCol ? " right" : " down");
}

INSTANTIATE_TEST_SUITE_P(Boards, BotAgreesWithGame,
                         ::testing::ValuesIn(everyPair({
                             {"A B A C", "C A B B"},
                             // colour ball, unmatchable piece, line specials, stone
                             {"N P A:H A:V", "B G B D"},
                         })),
                         [](const auto& info) {
                             const PairCase& p = info.param;
                             return "board" + std::to_string(p.picture[0].size()) + "_" +
                                    std::to_string(p.row) + "_" + std::to_string(p.col) +
                                    (p.dCol ? "_right" : "_down");
                         });

TEST_F(MatchTest, GreedyTakesTheMostPiecesCautiousTheBestSpecial) {
    // The colour ball in the last row can go with C (four on the board) or F (two).
    build({"E E C E F",  // (0, 2) right: three E
           "A A B A A",  // (1, 2) down: five A
           "C D A D C",  //
           "N F D E C"});
    frames(1);
    ASSERT_TRUE(settle());
    SimSceneBoard view(nullptr, board);
    const std::vector<SimSwap> swaps = SimBot::legalSwaps(view);
    ASSERT_FALSE(swaps.empty());

    SimBot greedy(SimBotKind::Greedy, 1);
    const SimSwap& g = greedy.choose(swaps);
    EXPECT_EQ(std::make_tuple(g.row, g.col, g.dRow, g.dCol), std::make_tuple(1, 2, 1, 0));
    EXPECT_EQ(g.removes, 5);

    SimBot cautious(SimBotKind::Cautious, 1);
    const SimSwap& c = cautious.choose(swaps);
    EXPECT_EQ(std::make_tuple(c.row, c.col, c.dRow, c.dCol), std::make_tuple(2, 0, 1, 0));

    // The random bot's picks follow its seed.
    SimBot r1(SimBotKind::Random, 9), r2(SimBotKind::Random, 9);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r1.choose(swaps), r2.choose(swaps));
}

}  // namespace
