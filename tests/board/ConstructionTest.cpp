/*
 * Checks what a freshly built board holds: its place and cell size on several screens, which
 * positions get pieces and overlays, how random pieces are chosen, what a faulty level gives and
 * where gifts go. A test sets the shared state first (screen size, gift settings, tutorial),
 * because the build reads it, then writes and builds a level and inspects the board's matrices.
 * Tests that build more than once clear the scene between builds or compare only loose pieces and
 * the log.
 */
#include <algorithm>
#include <set>

#include "BoardTestSupport.h"
#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "data/CandyConfigData.h"
#include "engine/core/Director.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"

TEST_F(BoardTest, BoardsAreCentredUnderTheHudAndShrunkOnlyPastEightCells) {
    struct Case {
        float w, h;
        int cols, rows, row, col;
        float x, y, cellSize;
    };
    // Nine cells share the 680 points that eight cells of 85 fill, which makes about 75.56 each.
    const float nine = 680.0f / 9;  // the 8 x 8 square's side shared by nine cells
    // The first row of the table: on 720 x 1280 the square starts 20 from the left and its top is
    // at 1280 - 300 = 980, so the centre of cell (0, 0) is 20 + 42.5 = 62.5 and 980 - 42.5 =
    // 937.5. On 720 x 1080 only 1080 - 600 = 480 points of height remain, hence cells of 60. Seven
    // cells of 85 take 595, so the board moves in by (680 - 595) / 2 = 42.5 on each side: 62.5 +
    // 42.5 = 105.
    const Case cases[] = {
        {720, 1280, 8, 8, 0, 0, 62.5f, 937.5f, 85},  // 8 x 8 keeps its coordinates exactly
        {720, 1280, 8, 8, 7, 7, 657.5f, 342.5f, 85},
        {720, 1080, 8, 8, 0, 0, 150, 750, 60},
        {720, 1280, 7, 7, 0, 0, 105, 895, 85},  // centred both ways in the 8 x 8 square
        {720, 1280, 9, 9, 8, 8, 20 + 8.5f * nine, 980 - 8.5f * nine, nine},
        {720, 1280, 8, 9, 8, 0, 360 - 3.5f * nine, 980 - 8.5f * nine, nine},  // bottom row above the tool bar
        {720, 1600, 8, 9, 8, 0, 45, 1300 - 8.5f * 90, 90},  // a tall screen has room for nine full rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " board " << c.cols << "x" << c.rows);
        auto* d = engine::Director::getInstance();
        // The screen has to be set before the build, since the board's coordinates follow from its
        // size.
        d->setFrameSize(c.w, c.h);
        d->setDesignResolutionSize(c.w, c.h, engine::ResolutionPolicy::FixedWidth);
        std::vector<std::string> rows;
        for (int r = 0; r < c.rows; ++r) {
            std::string row;
            // Row 0 reads "A B A ...", row 1 "B A B ...", so no piece has a neighbour of its own
            // kind and the board starts without runs.
            for (int i = 0; i < c.cols; ++i) row += std::string(i ? " " : "") + ((i + r) % 2 ? "B" : "A");
            rows.push_back(row);
        }
        build(1, BoardPicture(rows));
        const engine::Vec2 p = board->positionOfItem(c.row, c.col);
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_NEAR(p.y, c.y, 1e-3);
        EXPECT_NEAR(board->getCellSize(), c.cellSize, 1e-4);
        EXPECT_EQ(board->getCols(), c.cols);
        // Every cell lies on the screen, under the HUD (y 980) and above the tool bar (y 300).
        const float half = board->getCellSize() / 2;
        const engine::Vec2 first = board->positionOfItem(0, 0),
                           last = board->positionOfItem(c.rows - 1, c.cols - 1);
        EXPECT_GE(first.x - half, -1e-3);
        EXPECT_LE(last.x + half, c.w + 1e-3);
        EXPECT_LE(first.y + half, c.h - 300 + 1e-3);
        EXPECT_GE(last.y - half, 300 - 1e-3);
        // A touch at a cell's centre finds its piece; one just inside its edge never the neighbour's.
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k) {
                CandyRemoveLogic* logic = board->getRemoveLogic();
                // This local name hides the fixture's at() inside the loop, which is why pieces
                // are read through pieceAt here.
                const engine::Vec2 at = board->positionOfItem(r, k);
                EXPECT_EQ(logic->ObjOfPoint(at), board->pieceAt(r, k)) << r << ", " << k;
                // One point inside the right edge and one point inside the bottom edge. Finding no
                // piece there is accepted, because the area that answers to a touch may be smaller
                // than the cell.
                for (const engine::Vec2 edge : {engine::Vec2(half - 1, 0), engine::Vec2(0, -(half - 1))}) {
                    CanyGameObj* p = logic->ObjOfPoint(at + edge);
                    EXPECT_TRUE(!p || p == board->pieceAt(r, k)) << r << ", " << k;
                }
            }
        scene->removeAllChildren();
    }
    // The Director is a singleton, so the 720 x 1600 of the last case would otherwise still be set
    // when the test body ends.
    auto* d = engine::Director::getInstance();
    d->setFrameSize(720, 1280);
    d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
}

TEST_F(BoardTest, PiecesAndOverlaysOnlyOnPlayableCells) {
    // Row 0 has ordinary codes but only its third cell is playable; row 1 is all playable, but its
    // first two codes name no piece. Both reasons for an empty position are covered this way.
    build(1, BoardPicture({"A A B", "Z _ B"}).withCells({"0 5 X", "X X X"}).withOverlays({"I I I", "@ @ @"}));
    EXPECT_EQ(at(0, 0), nullptr);
    EXPECT_EQ(at(0, 1), nullptr);
    EXPECT_EQ(overlay(0, 0), nullptr);
    EXPECT_EQ(overlay(0, 1), nullptr);
    ASSERT_NE(overlay(0, 2), nullptr);
    // Overlays at 2000 are drawn above the pieces at 1000.
    EXPECT_EQ(overlay(0, 2)->getZOrder(), 2000);
    EXPECT_EQ(at(1, 0), nullptr);  // "Z"
    EXPECT_EQ(at(1, 1), nullptr);  // " "
    ASSERT_NE(at(1, 2), nullptr);
    EXPECT_EQ(at(1, 2)->getKey(), "B");
    EXPECT_EQ(at(1, 2)->getZOrder(), 1000);
    // The scale follows the cell size, with 84 as the size that gives 1: cells of 85 give 85/84,
    // cells of 60 give 60/84.
    EXPECT_EQ(at(1, 2)->getScale(), board->getCellSize() / 84.0f);
}

namespace {
// Longest same-colour line through (r, c) on the built board.
int runThrough(CandyMapLayer* b, int r, int c) {
    CanyGameObj* p = b->pieceAt(r, c);
    if (!p) return 0;
    // A missing piece counts as different. The loops below have no bounds of their own and stop at
    // the board's edge only because pieceAt gives null there.
    auto same = [&](int rr, int cc) {
        CanyGameObj* q = b->pieceAt(rr, cc);
        return q && q->getKind().colour == p->getKind().colour;
    };
    // Both counts start at 1 for the piece itself: one equal neighbour on each side gives 1 + 1 +
    // 1 = 3.
    int h = 1, v = 1;
    for (int x = c - 1; same(r, x); --x) ++h;
    for (int x = c + 1; same(r, x); ++x) ++h;
    for (int y = r - 1; same(y, c); --y) ++v;
    for (int y = r + 1; same(y, c); ++y) ++v;
    // The longer line counts, not the sum, so an L of two across and two down is 2 and no run.
    return std::max(h, v);
}
}  // namespace

TEST_F(BoardTest, RandomPiecesFormNoRunsWhileFixedPiecesKeepTheirs) {
    BoardPicture picture;
    for (int r = 0; r < 9; ++r) picture.pieces.push_back("@ @ @ @ @ @ @ @ @");
    picture.pieces[4] = "A A A @ @ @ @ @ @";
    // The running-sum draw never reaches the last of equal weights: four colours in play.
    picture.spawn = {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}};
    build(1, picture);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            // The fixed run of three is wanted and would fail the check below.
            if (r == 4 && c < 3) continue;
            ASSERT_NE(at(r, c), nullptr);
            // A random piece next to the fixed run must not extend it either.
            EXPECT_LT(runThrough(board, r, c), 3) << "(" << r << ", " << c << ")";
        }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(at(4, c)->getKey(), "A");
    // Replaced pieces left the board: exactly one piece node per position.
    int pieces = 0;
    // Counts nodes rather than matrix entries, since a replaced piece left among the children
    // would not show in the matrix. 9 x 9 positions make 81.
    for (engine::Node* n : board->getChildren()) pieces += dynamic_cast<CanyGameObj*>(n) != nullptr;
    EXPECT_EQ(pieces, 81);
}

TEST_F(BoardTest, UnbuildableLevelsGiveAnEmptyBoardAndALogLine) {
    struct Case {
        const char* name;
        std::string json;
        const char* fault;
    };
    const std::string row10 = "[\"A\",\"A\",\"A\",\"A\",\"A\",\"A\",\"A\",\"A\",\"A\",\"A\"]";
    const std::string x10 = "[\"X\",\"X\",\"X\",\"X\",\"X\",\"X\",\"X\",\"X\",\"X\",\"X\"]";
    const std::string at10 = "[\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\"]";
    // The last case keeps to nine columns, but 9 x 10 = 90 positions exceed 81. Its lists are
    // empty as well, yet the message has to name the position limit.
    const Case cases[] = {
        {"ten columns",
         "{\"board\":{\"visibleSize\":{\"width\":10,\"height\":1},\"tiles\":[" + x10 + "],\"pieces\":[" +
             row10 + "],\"subjoin\":[" + at10 + "]}}",
         "9 columns"},
        {"short pieces list",
         "{\"board\":{\"visibleSize\":{\"width\":2,\"height\":2},\"tiles\":[[\"X\",\"X\"],[\"X\",\"X\"]],"
         "\"pieces\":[[\"A\",\"B\"]],\"subjoin\":[[\"@\",\"@\"],[\"@\",\"@\"]]}}",
         "\"pieces\""},
        {"ninety positions",
         "{\"board\":{\"visibleSize\":{\"width\":9,\"height\":10},\"tiles\":[],\"pieces\":[],\"subjoin\":[]}"
         "}",
         "81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAsset("gameLevel/5.json", c.json);
        // Drops what was logged earlier, so that the search below sees only this build's lines.
        logs.take();
        build(5);
        EXPECT_EQ(board->getRows() * board->getCols(), 0);
        EXPECT_TRUE(board->cellMatrix.empty());
        EXPECT_TRUE(board->pieceMatrix.empty());
        EXPECT_EQ(board->pieceAt(0, 0), nullptr);
        const auto log = logs.take();
        // One and the same line must name both the file and the fault; two separate lines would
        // not do.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) {
            return l.find("gameLevel/5.json") != std::string::npos && l.find(c.fault) != std::string::npos;
        }));
        scene->removeAllChildren();
    }
}

TEST_F(BoardTest, RandomPiecesWithoutSpawnWeightsDrawFromTheBoardsColours) {
    // One fallback kind would line up with itself for ever: the board's own colours are drawn,
    // or every plain colour when the board names fewer than two.
    struct Case {
        std::vector<std::string> pieces;
        std::set<std::string> kinds;
    };
    // In the second case "C#B" counts as colour C with an action. That is a single colour, so all
    // six plain ones are drawn.
    const Case cases[] = {
        {{"@ @ B", "@ C @"}, {"B", "C"}},
        {{"@ @ @", "@ C#B @"}, {"A", "B", "C", "D", "E", "F"}},
    };
    for (const Case& c : cases) {
        build(6, BoardPicture(c.pieces).withSpawn({}));
        std::set<std::string> seen;
        // Draws loose pieces that are not put on the board. If the six kinds are equally likely,
        // the chance that 200 draws miss one is far below one in a billion, so comparing whole
        // sets is reliable.
        for (int i = 0; i < 200; ++i) seen.insert(CanyGameObj::create(0, 0, "@", false)->getKey());
        EXPECT_EQ(seen, c.kinds) << c.pieces[0];
        const auto log = logs.take();
        // The log was last emptied before this build, so the count covers the build and all 200
        // draws: the fallback is reported once per build, not once per piece.
        EXPECT_EQ(std::count_if(
                      log.begin(), log.end(),
                      [](const std::string& l) { return l.find("gameLevel/6.json") != std::string::npos; }),
                  1);
    }
}

TEST_F(BoardTest, GiftColourBallsNeverExceedTheCandidates) {
    CandyConfigData::GameCanGift = true;
    CandyConfigData::GameGiftSkillType = GIFT_COLOUR_BALL;
    CandyConfigData::GameGiftCount = 2;
    // Only the "@" position may take a ball, as the other pieces are fixed by the level. Of the
    // two gifts one is placed and one remains.
    build(1, BoardPicture({"A @ B", "C D E"}));
    EXPECT_EQ(at(0, 1)->getKey(), "N");
    EXPECT_EQ(at(0, 1)->getObjSkillType(), SKILL_HOMOCHROMY);
    EXPECT_EQ(CandyConfigData::GameGiftCount, 1);
    int balls = 0;
    for (auto& p : board->pieceMatrix) balls += p && p->getObjSkillType() == SKILL_HOMOCHROMY;
    EXPECT_EQ(balls, 1);
}

TEST_F(BoardTest, GiftSpecialsGoToPiecesOfTheGiftColour) {
    // Gift colour 5 is "F": none on the board, so the gifts wait for new pieces.
    CandyConfigData::GameCanGift = true;
    CandyConfigData::GameGiftSkillType = GIFT_ROW;
    CandyConfigData::GameGiftCondType = 5;
    CandyConfigData::GameGiftCount = 2;
    build(1, BoardPicture({"A B A", "C A D"}));
    // The flag stays true while gifts are left over for later pieces; the second half shows it
    // false once they are used up.
    EXPECT_TRUE(CandyConfigData::GameInitGiftFinish);
    for (auto& p : board->pieceMatrix) EXPECT_EQ(p->getObjSkillType(), SKILL_NONE);
    scene->removeAllChildren();

    // Colour 0 is "A": two of the three A pieces become row specials and the gift is used up.
    CandyConfigData::GameCanGift = true;
    // The first build left this flag true, so it is put back by hand for a fresh start.
    CandyConfigData::GameInitGiftFinish = false;
    CandyConfigData::GameGiftCondType = 0;
    CandyConfigData::GameGiftCount = 2;
    build(1, BoardPicture({"A B A", "C A D"}));
    int specials = 0;
    for (auto& p : board->pieceMatrix) {
        if (p->getObjSkillType() == SKILL_H) {
            EXPECT_EQ(p->getKey(), "A");
            ++specials;
        }
    }
    EXPECT_EQ(specials, 2);
    EXPECT_EQ(CandyConfigData::GameGiftCount, 0);
    EXPECT_FALSE(CandyConfigData::GameCanGift);
    EXPECT_FALSE(CandyConfigData::GameInitGiftFinish);
}

TEST_F(BoardTest, GiftColourBallsAvoidPositionsTheTutorialDisables) {
    struct Level8Tutorial : CandyTutorialGate {
        // The gate answers for level 8 alone, so the level built below and the number in the
        // tutorial file's name must both be 8.
        bool isHasToutorial(int level) const override { return level == 8; }
    };
    tutorial = new Level8Tutorial();
    tutorial->release();  // the fixture's reference is the only one
    // One string per row, one character per column: a digit disables the position and "x" leaves
    // it open. Open are (0, 2), (1, 0) and (1, 1).
    writeAsset("FileJSON/tutorial_0008.json", R"({"steps":[{"disabledGemsArray":["01x", "xx0"]}]})");
    CandyConfigData::GameCanGift = true;
    CandyConfigData::GameGiftSkillType = GIFT_COLOUR_BALL;
    CandyConfigData::GameGiftCount = 3;
    // The weights name only A to D, so an "N" on this board can come only from a gift.
    build(8, BoardPicture({"@ @ @", "@ @ @"}).withSpawn({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const bool open = (r == 0 && c == 2) || (r == 1 && c < 2);
            if (!open) {
                EXPECT_NE(at(r, c)->getKey(), "N") << r << "," << c;
            }
        }
    int balls = 0;
    for (auto& p : board->pieceMatrix) balls += p->getKey() == "N";
    // Fewer balls than gifts may be placed even with three open positions, so the test asks for at
    // least one and then checks the count against the gifts used.
    EXPECT_GE(balls, 1);
    EXPECT_EQ(balls, 3 - CandyConfigData::GameGiftCount);  // each placed ball uses one gift
}
