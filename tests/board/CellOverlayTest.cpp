/*
 * Checks the pictures, frame pieces and life cycle of board cells and their overlays. The removal
 * and recovery tests start a change, step to the frame just before its expected effect and then
 * across it, so an effect that comes early or late fails. They hold the old cell or overlay in a
 * counted reference, which keeps it alive once the board lets go of it, so that it can still be
 * compared and asked for its parent.
 */
#include "BoardTestSupport.h"
#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"

namespace {
std::string pictureOf(engine::Node* n) {
    auto* s = dynamic_cast<engine::Sprite*>(n);
    return s && s->getTexture() ? s->getTexture()->getKey() : "";
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test has to come first: with a tail longer than the string the unsigned subtraction
    // would wrap.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Frame pieces of a cell with the given picture, split by side (outside left, outside right).
std::pair<int, int> edgePieces(CandyGrid* g, const std::string& picture) {
    int left = 0, right = 0;
    // The cell spans x from 0 to w in the blank sprite's own space. A piece lying between these
    // bounds adds to neither count.
    const float w = g->getBlankSprite()->getContentSize().width;
    for (engine::Node* n : g->getBlankSprite()->getChildren()) {
        if (!endsWith(pictureOf(n), picture)) continue;
        if (n->getPositionX() < 0) ++left;
        if (n->getPositionX() > w) ++right;
    }
    return {left, right};
}
}  // namespace

TEST_F(BoardTest, CellsGetCheckerTilesAndBarriersGetWalls) {
    build(1, BoardPicture({"A A A A A", "B B B B B", "C C C C C"})
                 .withCells({"0 5 X X X", "X X X X X", "X X X X X"}));
    // Row plus column is 5 at (2, 3) and 6 at (2, 4), so the two neighbours fall on different
    // sides of the checker pattern.
    EXPECT_TRUE(endsWith(pictureOf(cell(2, 3)->getTileSprite()), "UI/CandyPiece/Candy_map.png"));
    EXPECT_TRUE(endsWith(pictureOf(cell(2, 4)->getTileSprite()), "UI/CandyPiece/Candy_map2.png"));
    EXPECT_FALSE(cell(2, 4)->getIsNull());

    CandyGrid* wall = cell(0, 0);
    EXPECT_TRUE(wall->getIsNull());
    EXPECT_EQ(wall->getTileSprite(), nullptr);
    EXPECT_EQ(wall->getSkeleton(), nullptr);
    EXPECT_GE(wall->getBlankSprite()->getChildrenCount(), 4u);  // the four wall quadrants at least

    CandyGrid* odd = cell(0, 1);  // neither playable nor a barrier
    EXPECT_TRUE(odd->getIsNull());
    EXPECT_EQ(odd->getTileSprite(), nullptr);
    EXPECT_EQ(odd->getSkeleton(), nullptr);
}

TEST_F(BoardTest, OneColumnBoardFramesBothSides) {
    build(1, BoardPicture({"A", "B", "C"}));
    // Row 1 has cells above and below it, so only its left and right sides are open, and each
    // takes two pieces.
    EXPECT_EQ(edgePieces(cell(1, 0), "Candy_Piece_C_1.png"), std::make_pair(2, 2));
}

// Open space (neither playable nor a wall) lies outside the frame, like the area off the board.
TEST_F(BoardTest, FrameRunsRoundOpenSpaceNotAlongIt) {
    build(1, BoardPicture({"_ A", "B C", "A B"}).withCells({"5 X", "X X", "X X"}));
    // Only pieces with this one picture are counted. The open cell has none itself, and (0, 1) has
    // none on its left although its left neighbour is open.
    EXPECT_EQ(edgePieces(cell(0, 0), "Candy_Piece_C_1.png"), std::make_pair(0, 0));
    EXPECT_EQ(edgePieces(cell(1, 0), "Candy_Piece_C_1.png"), std::make_pair(2, 0));
    EXPECT_EQ(edgePieces(cell(0, 1), "Candy_Piece_C_1.png"), std::make_pair(0, 2));
}

TEST_F(BoardTest, RemovedCellIsReplacedAtItsMovementEvent) {
    build(1, BoardPicture({"A B", "C D"}).withCells({"1 X", "X X"}));
    engine::RefPtr<CandyGrid> old = cell(0, 0);
    old->RemoveGrid();
    ASSERT_EQ(events.removedCells.size(), 1u);
    EXPECT_EQ(events.removedCells[0], old.get());
    // The removal is reported at once, but the position keeps the old cell for 19 frames and
    // changes hands on frame 20.
    frames(19);
    EXPECT_EQ(cell(0, 0), old.get());
    EXPECT_TRUE(old->getIsRemoveing());
    frames(1);
    ASSERT_NE(cell(0, 0), old.get());
    EXPECT_EQ(cell(0, 0)->getKind().key, "X");
    EXPECT_FALSE(cell(0, 0)->getIsRemoveing());
    EXPECT_EQ(cell(0, 0)->getParent(), board);
    EXPECT_EQ(old->getParent(), nullptr);
}

TEST_F(BoardTest, CellWithoutReplacementKindStaysHiddenAndInert) {
    build(1, BoardPicture({"A B", "C D"}).withCells({"4 X", "X X"}));
    engine::RefPtr<CandyGrid> old = cell(0, 0);
    old->RemoveGrid();
    // The same 20 frames after which a cell with a successor is replaced.
    frames(20);
    EXPECT_EQ(cell(0, 0), old.get());
    EXPECT_EQ(old->getParent(), board);
    EXPECT_FALSE(old->isVisible());
    EXPECT_FALSE(old->getIsRemoveing());  // the board does not wait for it
    board->getRemoveLogic()->EffectGrid(at(0, 0));
    EXPECT_EQ(events.removedCells.size(), 1u);  // not hit a second time
}

TEST_F(BoardTest, RecoveredCellTurnsIntoThePlainKindOnce) {
    build(1, BoardPicture({"A B"}).withCells({"2 X"}));
    engine::RefPtr<CandyGrid> old = cell(0, 0);
    old->recoverToNormal();
    // The second call comes while the first is under way; it must not put off the change, which
    // still falls on frame 60.
    old->recoverToNormal();
    frames(59);
    EXPECT_EQ(cell(0, 0), old.get());
    frames(1);
    EXPECT_EQ(cell(0, 0)->getKind().key, "X");
    EXPECT_EQ(old->getParent(), nullptr);
}

TEST_F(BoardTest, OverlayWithoutSuccessorLeavesAtFirstFrameEvent) {
    build(1, BoardPicture({"A B"}).withOverlays({"I @"}));
    engine::RefPtr<CandyGameSubjoin> ice = overlay(0, 0);
    ice->RemoveSubjoin();
    EXPECT_TRUE(ice->getIsRemoveing());
    // The position is freed on frame 6, while the node itself stays on the board until its
    // animation is over, at the latest on frame 30.
    frames(5);
    EXPECT_EQ(overlay(0, 0), ice.get());
    frames(1);
    EXPECT_EQ(overlay(0, 0), nullptr);
    EXPECT_EQ(ice->getParent(), board);  // still showing its animation
    frames(24);
    EXPECT_EQ(ice->getParent(), nullptr);
}

TEST_F(BoardTest, TwoLayerOverlayIsReplacedOnlyOnce) {
    build(1, BoardPicture({"A B"}).withOverlays({"L @"}));
    engine::RefPtr<CandyGameSubjoin> outer = overlay(0, 0);
    outer->RemoveSubjoin();
    frames(6);
    engine::RefPtr<CandyGameSubjoin> inner = overlay(0, 0);
    ASSERT_NE(inner.get(), outer.get());
    EXPECT_EQ(inner->getKind().key, "I");
    EXPECT_FALSE(inner->getIsRemoveing());
    frames(6);  // the second frame event
    EXPECT_EQ(overlay(0, 0), inner.get());
    outer->RemoveSubjoin();  // plays again, replaces nothing
    // Covers a whole replay's two frame events, at frames 6 and 12, so a second replacement would
    // show here.
    frames(13);
    EXPECT_EQ(overlay(0, 0), inner.get());
    EXPECT_EQ(inner->getParent(), board);
}
