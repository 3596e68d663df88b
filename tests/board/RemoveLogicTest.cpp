#include "BoardTestSupport.h"
#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "data/CandyLevelData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"

namespace {
// A special as the match scan leaves it: its protection cleared.
void makeSpecial(CanyGameObj* p, SkillType t) {
    p->ChangeObjSkillType(t);
    p->setIgnoreCheck(false);
}
}  // namespace

TEST_F(BoardTest, RowBlastNumbersBlastablePiecesOutwardAcrossGaps) {
    build(1, BoardPicture({"E D A _ B G C"}));
    board->getRemoveLogic()->ExplodeObjH(0, 2);
    struct Expect {
        int col;
        bool marked;
        int index;
    };
    const Expect expects[] = {{0, true, 1}, {1, true, 0},  {2, true, 0},
                              {4, true, 0}, {5, false, 0}, {6, true, 1}};
    for (const Expect& e : expects) {
        CanyGameObj* q = at(0, e.col);
        EXPECT_EQ(q->getIsNeedRemove(), e.marked) << "col " << e.col;
        if (!e.marked) continue;
        EXPECT_EQ(q->getRemoveIndex(), e.index) << "col " << e.col;
        EXPECT_EQ(q->getScore(), 25) << "col " << e.col;
        EXPECT_EQ(q->getIsRemoveByKill(), e.col != 2) << "col " << e.col;
    }
}

TEST_F(BoardTest, RowBlastTurnsRowSpecialIntoColumnSpecial) {
    build(1, BoardPicture({"C D C D", "A B A B", "C D C D"}));
    CanyGameObj* line = at(1, 2);
    makeSpecial(line, SKILL_H);
    CandyRemoveLogic* logic = board->getRemoveLogic();
    logic->ExplodeObjH(1, 0);
    EXPECT_EQ(line->getObjSkillType(), SKILL_V);
    EXPECT_TRUE(line->getIsNeedRemove());
    EXPECT_FALSE(at(0, 2)->getIsNeedRemove());
    ASSERT_EQ(line->getRemoveIndex(), 1);
    logic->CheckObj(line, SKILL_NONE);
    frames(6);  // its removal step, 0.1 s later, fires it: a column blast
    EXPECT_TRUE(at(0, 2)->getIsNeedRemove());
    EXPECT_TRUE(at(2, 2)->getIsNeedRemove());
    EXPECT_FALSE(at(0, 1)->getIsNeedRemove());
}

TEST_F(BoardTest, CrossBlastFiresHitSpecialsAtOnceAcrossTheirArm) {
    build(1, BoardPicture({"A B C D E", "B C D E A", "C D E A B", "D E A B C", "E A B C D"}));
    makeSpecial(at(2, 4), SKILL_H);  // on the row arm: fires a column blast
    makeSpecial(at(4, 2), SKILL_H);  // on the column arm: fires a row blast
    board->getRemoveLogic()->ExplodeObjHV(2, 2);
    for (int r = 0; r < 5; ++r) EXPECT_TRUE(at(r, 4)->getIsNeedRemove()) << "column 4, row " << r;
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(at(4, c)->getIsNeedRemove()) << "row 4, col " << c;
    EXPECT_FALSE(at(0, 0)->getIsNeedRemove());
    EXPECT_FALSE(at(3, 1)->getIsNeedRemove());
    EXPECT_TRUE(at(2, 4)->getIsUseSkill());
    EXPECT_EQ(at(2, 4)->getObjSkillType(), SKILL_NONE);
}

TEST_F(BoardTest, DiagonalBlastIndicesOnFiveByFive) {
    build(1, BoardPicture({"A B C D E", "B C D E A", "C D E A B", "D E A B C", "E A B C D"}));
    board->getRemoveLogic()->ExplodeObjX(2, 2);
    const int expect[5][5] = {
        {2, -1, -1, -1, 2}, {-1, 1, -1, 1, -1}, {-1, -1, 0, -1, -1}, {-1, 1, -1, 1, -1}, {2, -1, -1, -1, 2}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            CanyGameObj* q = at(r, c);
            EXPECT_EQ(q->getIsNeedRemove(), expect[r][c] >= 0) << r << "," << c;
            if (expect[r][c] < 0) continue;
            EXPECT_EQ(q->getRemoveIndex(), expect[r][c]) << r << "," << c;
            EXPECT_EQ(q->getScore(), r == 2 ? 25 : 15) << r << "," << c;
        }
}

TEST_F(BoardTest, ColourBallClaimsEveryPieceOfTheColourBlastableOrNot) {
    build(1, BoardPicture({"A U B A", "C N A D", "A B C U"}).withOverlays({"@ @ @ @", "@ @ @ @", "I @ @ @"}));
    CanyGameObj* busy = at(0, 3);
    busy->setIsRemoveing(true);  // already going: left out
    board->getRemoveLogic()->removeHomochromy(at(0, 0), at(1, 1));
    const std::pair<int, int> claimed[] = {{0, 0}, {0, 1}, {1, 2}, {2, 0}, {2, 3}};
    for (auto [r, c] : claimed) {
        CanyGameObj* q = at(r, c);
        EXPECT_EQ(q->getcaiqiuxiaochu(), 5) << r << "," << c;
        EXPECT_EQ(q->getScore(), 55) << r << "," << c;
        EXPECT_TRUE(q->getIsRemoveByKill()) << r << "," << c;
        EXPECT_TRUE(q->getIsRemoveing()) << r << "," << c;
    }
    EXPECT_EQ(busy->getcaiqiuxiaochu(), 0);
    EXPECT_EQ(at(0, 2)->getcaiqiuxiaochu(), 0);
    EXPECT_TRUE(at(1, 1)->getIsRemoveing());
    EXPECT_EQ(at(1, 1)->getObjSkillType(), SKILL_NONE);

    // The claimed piece (0, 0) sits one cell from the ball: its removal starts after its meteor
    // (distance / 400 s) and the second meteor's 0.6 s.
    CanyGameObj* near = at(0, 0);
    seconds(0.6f);
    EXPECT_FALSE(near->getIsNeedRemove());
    seconds(0.5f);
    EXPECT_TRUE(near->getIsNeedRemove());
}

TEST_F(BoardTest, NeighbourHitsOnlyWhenAMatchRemovedThePiece) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "blasted" : "matched");
        build(1, BoardPicture({"G H G"}));
        at(0, 1)->setIsRemoveByKill(killed);
        at(0, 1)->RemoveObj(SKILL_NONE);
        frames(1);
        EXPECT_EQ(at(0, 0)->getIsRemoveing(), !killed);
        EXPECT_EQ(at(0, 2)->getIsRemoveing(), !killed);
        scene->removeAllChildren();
    }
}

TEST_F(BoardTest, HitsGoToTheOverlayFirstThenToTheCell) {
    struct Case {
        const char* overlay;
        const char* tile;
        const char* piece;
        bool pieceGoes, overlayHit, cellHit;
    };
    const Case cases[] = {
        {"I", "1", "A", false, true, false},  // the overlay takes the hit
        {"C", "1", "A", true, true, false},   // the piece goes with it; the cell is spared
        {"@", "1", "B", true, false, true},   // hit by "ALL"
        {"@", "3", "B", true, false, false},  // only "A" hits this cell
        {"@", "3", "A", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overlay << "/" << c.tile << "/" << c.piece);
        build(1, BoardPicture({std::string(c.piece) + " D"})
                     .withCells({std::string(c.tile) + " X"})
                     .withOverlays({std::string(c.overlay) + " @"}));
        CanyGameObj* p = at(0, 0);
        CandyGameSubjoin* s = overlay(0, 0);
        p->setIsNeedRemove(true);
        EXPECT_EQ(board->getRemoveLogic()->UseExplodeObj(p), c.pieceGoes);
        EXPECT_EQ(p->getIsNeedRemove(), c.pieceGoes);
        EXPECT_EQ(s != nullptr && s->getIsRemoveing(), c.overlayHit);
        EXPECT_EQ(cell(0, 0)->getIsRemoveing(), c.cellHit);
        scene->removeAllChildren();
    }
}

TEST_F(BoardTest, OverlayProtectedPieceReturnsToIdle) {
    build(1, BoardPicture({"A D"}).withOverlays({"I @"}));
    CanyGameObj* p = at(0, 0);
    p->setIsNeedRemove(true);
    p->RemoveObj(SKILL_NONE);
    frames(1);
    EXPECT_EQ(at(0, 0), p);
    EXPECT_FALSE(p->getIsRemoveing());
    EXPECT_FALSE(p->getIsNeedRemove());
    EXPECT_TRUE(events.removedPieces.empty());
}

TEST_F(BoardTest, TwoColourBallsSweepFromTheTopLeft) {
    BoardPicture picture;
    for (int r = 0; r < 6; ++r) picture.pieces.push_back(r % 2 ? "B C D A B C" : "A B C D A B");
    picture.pieces[2] = "A B N N A B";
    build(1, picture);
    board->getRemoveLogic()->removeALL(at(2, 2), at(2, 3));
    CanyGameObj* first = at(0, 0);  // index 0: 0.2 s
    CanyGameObj* later = at(5, 0);  // index 30: 0.8 s
    EXPECT_EQ(first->getScore(), 55);
    frames(11);
    EXPECT_FALSE(first->getIsNeedRemove());
    frames(1);
    EXPECT_TRUE(first->getIsNeedRemove());
    frames(35);
    EXPECT_FALSE(later->getIsNeedRemove());
    frames(1);
    EXPECT_TRUE(later->getIsNeedRemove());
}

TEST_F(BoardTest, MovabilityAsksTheOverlayThenTheKind) {
    build(1, BoardPicture({"A G A"}).withOverlays({"I @ @"}));
    CandyRemoveLogic* logic = board->getRemoveLogic();
    EXPECT_FALSE(logic->isCanMove(at(0, 0)));  // held by the ice
    EXPECT_FALSE(logic->isCanMove(at(0, 1)));  // a stone never moves
    EXPECT_TRUE(logic->isCanMove(at(0, 2)));
    EXPECT_TRUE(logic->isCanMove(nullptr));  // an empty cell holds nothing back
}

TEST_F(BoardTest, RulesHoldWhenAnimationsCannotBeBuilt) {
    build(1, BoardPicture({"A B C"}));
    engine::ArmatureDataManager::getInstance()->clear();  // no skeleton can be built from here on
    CandyRemoveLogic* logic = board->getRemoveLogic();
    const char* kinds[] = {"I", "C"};  // ice keeps the piece, a cage lets it go
    for (int c = 0; c < 2; ++c) {
        CandyGameSubjoin* s = CandyGameSubjoin::create(0, c, kinds[c]);
        s->SetMapLayer(board);
        board->addChild(s, 2000);
        board->setSubjoinAt(0, c, s);
    }
    CanyGameObj* bare = CanyGameObj::create(0, 2, "A", false);
    bare->SetMapLayer(board);
    board->addChild(bare, 1000);
    board->setPieceAt(0, 2, bare);
    frames(1);  // only the board holds them now

    EXPECT_FALSE(logic->EffectGrid(at(0, 0)));
    EXPECT_TRUE(logic->EffectGrid(at(0, 1)));
    EXPECT_EQ(overlay(0, 0), nullptr);
    EXPECT_EQ(overlay(0, 1), nullptr);

    engine::RefPtr<CanyGameObj> keep(bare);
    bare->RemoveObj(SKILL_NONE);
    frames(1);
    EXPECT_EQ(at(0, 2), nullptr);
    EXPECT_EQ(bare->getParent(), nullptr);  // not left behind on the board
    ASSERT_EQ(events.removedPieces.size(), 1u);

    // A drawn action is carried even without its picture.
    CandyLevelData::getInstance()->actionChances.assign(10, ActionProb{"B", 10});  // always taken
    CanyGameObj* carrier = CanyGameObj::create(0, 0, "A", true);
    EXPECT_EQ(carrier->getObjActionType(), ACTION_BOMB);
    EXPECT_EQ(carrier->getActionOverlay(), nullptr);
}

TEST_F(BoardTest, ColourBallWithoutTriggerTakesTheFirstMatchablePieceAround) {
    // (0, 0) is a stone, so the first matchable piece around the ball is the B at (0, 1).
    build(1, BoardPicture({"G B C D", "A N G A", "C D B A"}));
    CanyGameObj* ball = at(1, 1);
    board->getRemoveLogic()->removeHomochromy(nullptr, ball);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const bool claimed = (r == 0 && c == 1) || (r == 2 && c == 2);
            EXPECT_EQ(at(r, c)->getcaiqiuxiaochu(), claimed ? 5 : 0) << r << "," << c;
        }
    EXPECT_TRUE(ball->getIsRemoveing());
    scene->removeAllChildren();

    // Nothing matchable around it: the ball does nothing and stays.
    build(1, BoardPicture({"G G G A", "G N G A", "G G G A"}));
    ball = at(1, 1);
    board->getRemoveLogic()->removeHomochromy(nullptr, ball);
    EXPECT_FALSE(ball->getIsRemoveing());
    EXPECT_EQ(ball->getObjSkillType(), SKILL_HOMOCHROMY);
    EXPECT_EQ(at(0, 3)->getcaiqiuxiaochu(), 0);
}

TEST_F(BoardTest, ColourBallHandsASpecialTriggersKindToTheClaimedPieces) {
    build(1, BoardPicture({"A B A", "C N D", "A C A"}));
    makeSpecial(at(0, 0), SKILL_V);
    board->getRemoveLogic()->removeHomochromy(at(0, 0), at(1, 1));
    CanyGameObj* corner = at(2, 2);
    EXPECT_EQ(corner->getObjSkillType(), SKILL_V);
    EXPECT_EQ(at(0, 1)->getObjSkillType(), SKILL_NONE);
    EXPECT_EQ(corner->getSkillOverlay(), nullptr);
    // The meteor needs distance / 400 s (0.3 s for a diagonal neighbour) and a fifth of that
    // again before the piece shows its new kind.
    seconds(0.3f);
    EXPECT_EQ(corner->getSkillOverlay(), nullptr);
    seconds(0.1f);
    ASSERT_NE(corner->getSkillOverlay(), nullptr);
    EXPECT_EQ(corner->getSkillOverlay()->getAnimation()->getCurrentMovementID(), "fx_skillAnimation_V");
}

TEST_F(BoardTest, BombSquareMarksItsRadiusAndKeepsRemovalIndices) {
    for (int radius : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        build(1, BoardPicture({"A B C D", "B U A N", "C A B C", "D C A B"}));
        at(0, 0)->setRemoveIndex(7);
        at(1, 3)->setIgnoreCheck(false);  // as the match scan leaves a ball
        board->getRemoveLogic()->ExplodeObjBOMB(1, 1, radius);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                CanyGameObj* q = at(r, c);
                const bool inside = r <= 1 + radius && c <= 1 + radius;
                if ((r == 1 && c == 1) || (r == 1 && c == 3)) continue;  // the unblastable U, the ball
                EXPECT_EQ(q->getIsNeedRemove(), inside) << r << "," << c;
                if (!inside) continue;
                // Pieces of the centre's colour are then claimed by the ball the square reached.
                const bool claimed = radius == 2 && q->getKind().colour == "1";
                EXPECT_EQ(q->getcaiqiuxiaochu(), claimed ? 5 : 0) << r << "," << c;
                if (radius == 1) {
                    EXPECT_EQ(q->getScore(), 35) << r << "," << c;
                }
                EXPECT_TRUE(q->getIsRemoveByKill()) << r << "," << c;
            }
        EXPECT_FALSE(at(1, 1)->getIsNeedRemove());
        EXPECT_EQ(at(0, 0)->getRemoveIndex(), 7);
        EXPECT_EQ(at(1, 3)->getIsRemoveing(), radius == 2);  // the ball goes off only inside the square
        scene->removeAllChildren();
    }
}
