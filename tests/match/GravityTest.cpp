// Straight falls, new pieces, diagonal slides and fall times.
#include "MatchTestSupport.h"
#include "board/CandyGrid.h"
#include "data/CandyConfigData.h"
#include "engine/base/Random.h"
#include "match/CandyMoveLogic.h"
#include "match/CanyGameObj.h"

TEST_F(MatchTest, ColumnCompactsBottomFirstAndNewPiecesQueueAboveTheTop) {
    build({"A", "B", "_", "_"});
    CanyGameObj* a = at(0, 0);
    CanyGameObj* b = at(1, 0);
    frames(1);
    EXPECT_EQ(at(3, 0), b);
    EXPECT_EQ(at(2, 0), a);
    EXPECT_EQ(b->getRow(), 3);
    EXPECT_TRUE(a->getIsMoveing());
    EXPECT_TRUE(b->getIsMoveing());
    ASSERT_NE(at(1, 0), nullptr);
    ASSERT_NE(at(0, 0), nullptr);
    const float top = centre(0, 0).y, cell = board->getCellSize();
    EXPECT_FLOAT_EQ(at(1, 0)->getPositionY(), top + cell);
    EXPECT_FLOAT_EQ(at(0, 0)->getPositionY(), top + 2 * cell);
    ASSERT_TRUE(settle());
    for (int r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(at(r, 0)->getPositionY(), centre(r, 0).y) << r;
}

struct BlockCase {
    friend void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    BoardPicture level;
};

class BlockedColumn : public MatchTest, public ::testing::WithParamInterface<BlockCase> {};

// The piece at (0, 1) cannot fall: the hole under it is filled diagonally, from either side.
TEST_P(BlockedColumn, HoleUnderItIsFilledFromTheSides) {
    int fromLeft = 0, fromRight = 0;
    for (int seed = 1; seed <= 12; ++seed) {
        TearDown();
        SetUp();
        engine::randomSeed(seed);
        build(GetParam().level);
        CanyGameObj* blocker = at(0, 1);
        CanyGameObj* left = at(0, 0);
        CanyGameObj* right = at(0, 2);
        const bool firstPassLeftToRight = gravity->getLeftToRight();
        frames(1);
        EXPECT_NE(gravity->getLeftToRight(), firstPassLeftToRight);
        EXPECT_EQ(at(0, 1), blocker);
        if (at(1, 1) == left)
            ++fromLeft;
        else if (at(1, 1) == right)
            ++fromRight;
        else
            ADD_FAILURE() << "hole not filled from a side, seed " << seed;
        frames(1);
        EXPECT_EQ(gravity->getLeftToRight(), firstPassLeftToRight);
    }
    EXPECT_GT(fromLeft, 0);
    EXPECT_GT(fromRight, 0);
}

BoardPicture withOverlay() {
    BoardPicture l = matchPicture({"C D E", "F _ C"});
    l.overlays = {"@ I @", "@ @ @"};  // ice: the piece under it does not fall
    return l;
}

INSTANTIATE_TEST_SUITE_P(Gravity, BlockedColumn,
                         ::testing::Values(BlockCase{"fixedPiece", matchPicture({"C G D", "E _ F"})},
                                           BlockCase{"overlay", withOverlay()}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty cell under an overlay: ice stops falls into it, a side-fill overlay lets them in.
TEST_F(MatchTest, OverlayOnAnEmptyCellDecidesWhetherPiecesFallIn) {
    for (const char* overlay : {"I", "S"}) {
        TearDown();
        SetUp();
        BoardPicture level = matchPicture({"C", "_"});
        level.overlays = {"@", overlay};
        build(level);
        CanyGameObj* c = at(0, 0);
        frames(1);
        if (std::string(overlay) == "S") {
            EXPECT_EQ(at(1, 0), c) << overlay;
        } else {
            EXPECT_EQ(at(0, 0), c) << overlay;
            EXPECT_EQ(at(1, 0), nullptr) << overlay;
        }
    }
}

TEST_F(MatchTest, HoleWithNothingAboveOrBesideStaysEmpty) {
    build({"G G G", "G _ G"});
    frames(10);
    EXPECT_EQ(at(1, 1), nullptr);
    EXPECT_EQ(key(0, 1), "G");
}

TEST_F(MatchTest, FallTimeFollowsTheConfiguredSpeed) {
    struct {
        const char* speed;
        float halfScreen;
    } cases[] = {{"4", 0.5f}, {"2", 0.25f}, {"0", 0.25f}};  // 0 is refused and reads as 2
    for (const auto& c : cases) {
        writeAsset("FileCSV/Candyconfig.csv", std::string("key,text,price\nspeed,") + c.speed + ",0\n");
        CandyConfigData::destroyInstance();
        TearDown();
        SetUp();
        build({"A", "B"});
        CanyGameObj* p = at(1, 0);
        const float h = engine::Director::getInstance()->getVisibleSize().height;
        p->setPositionY(centre(1, 0).y + h / 2);
        EXPECT_FLOAT_EQ(gravity->fallDuration(p, 1, 0), c.halfScreen) << "speed " << c.speed;
    }
    writeAsset("FileCSV/Candyconfig.csv", "key,text,price\nspeed,2,0\nchuizi,hammer,30\n");
    CandyConfigData::destroyInstance();
}

// A board written out in full whose refills can only re-form the run they replace: without
// spawn weights (the board's colours are drawn) and with a single weighted kind (refills stop
// lining up after a while), one move must end with the board at rest.
TEST_F(MatchTest, RefillsThatReFormTheirRunStillComeToRest) {
    const std::vector<std::pair<std::string, int>> spawns[] = {{}, {{"A", 1}}};
    for (const auto& spawn : spawns) {
        TearDown();
        SetUp();
        BoardPicture level = matchPicture({"A A C B", "C B A C", "B C B A"});
        level.spawn = spawn;
        build(level);
        ASSERT_TRUE(settle());
        const int before = events.moves;
        swap(0, 2, 1, 0);
        ASSERT_TRUE(settle(3000)) << spawn.size() << " weights";
        EXPECT_EQ(events.moves, before + 1);
        for (int c = 0; c < 4; ++c) EXPECT_NE(key(0, c), "_") << c;
    }
}

// Cells that are not playable ground (open space, or a kind that is neither ground nor wall)
// never take a piece: not by a straight fall, not by a diagonal slide, not by a side refill past
// pieces held by a side-fill overlay, whatever side the coin picks.
TEST_F(MatchTest, NothingEverEntersCellsThatAreNotGround) {
    struct Case {
        const char* what;
        BoardPicture picture;
    };
    const Case cases[] = {
        {"open space beside held pieces", matchPicture({"C D E", "_ F C", "_ _ D"})
                                              .withCells({"X X X", "V X X", "V V X"})
                                              .withOverlays({"S S S", "@ @ @", "@ @ @"})},
        {"open space under a piece that cannot fall",
         matchPicture({"C G D", "E _ F"}).withCells({"X X X", "X V X"})},
        {"a kind that lets pieces fall", matchPicture({"C", "_", "D"}).withCells({"X", "5", "X"})},
    };
    for (const Case& c : cases) {
        for (int seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            TearDown();
            SetUp();
            engine::randomSeed(seed);
            build(c.picture);
            std::vector<CanyGameObj*> before;
            for (int r = 0; r < board->getRows(); ++r)
                for (int col = 0; col < board->getCols(); ++col) before.push_back(at(r, col));
            frames(120);
            for (int r = 0; r < board->getRows(); ++r)
                for (int col = 0; col < board->getCols(); ++col) {
                    const bool ground = board->gridAt(r, col)->getKind().isBarrier == "N";
                    CanyGameObj* was = before[r * board->getCols() + col];
                    if (!ground) {
                        EXPECT_EQ(at(r, col), nullptr) << r << "," << col;
                    } else if (was) {
                        // No piece left the ground for open space, so no hole opened there.
                        EXPECT_NE(at(r, col), nullptr) << r << "," << col;
                    }
                }
        }
    }
}
