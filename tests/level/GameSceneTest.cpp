// The game scene's input gates (intro, limits, screens on top, tutorial) and the four tools
// driven by real touches through the props bar.
#include <string>
#include <vector>

#include "LevelTestSupport.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "board/CandyPropsSprite.h"
#include "data/CandyLevelData.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CanyGameObj.h"

namespace {

using Screen = CandyGameScreens::Screen;

// Plays the game scene through its real input paths and checks what it lets through and what the
// tools do to the board. A test opens a level on a drawn board, skips the intro, feeds in touches,
// back keys or button callbacks, and advances time by frames or seconds. Results are read from the
// recorded screen requests, the pieces and the tool stock. Input is refused until the intro is
// over, so skipIntro() comes before it except where that refusal is the point. ToolsTest builds on
// this fixture with the geometry for dragging a tool onto a cell.
class GameSceneTest : public LevelTest {
protected:
    // Asks the scene directly whether it accepts a touch at p. An accepted touch stays open until
    // the test ends it.
    bool touchBegins(const engine::Vec2& p) {
        engine::Touch t;
        t.begin(0, p);
        return game->ccTouchBegan(&t);
    }
    int pauseRequests() const {
        int n = 0;
        // The comparison adds 1 for each recorded request to suspend, so repeated requests are
        // counted too.
        for (Screen s : screens) n += s == Screen::Suspend;
        return n;
    }
};

TEST_F(GameSceneTest, TouchesWaitForTheIntroAndAreRefusedWithoutMovesOrSeconds) {
    open(2, quietBoard());
    EXPECT_FALSE(touchBegins(pointOf(1, 1)));  // the objective panel is still showing
    skipIntro();
    EXPECT_TRUE(touchBegins(pointOf(1, 1)));
    // The accepted touch is finished first, so the refusal below comes from having no moves left
    // and not from a touch still in progress.
    engine::Touch end;
    end.begin(0, pointOf(1, 1));
    game->ccTouchEnded(&end);
    layer->setMovesLeft(0);
    EXPECT_FALSE(touchBegins(pointOf(1, 1)));
}

TEST_F(GameSceneTest, BackKeyPausesUnlessAScreenIsOnTop) {
    open(2, quietBoard());
    // A back key pressed during the intro is dropped, not saved up: the count is still 0 after
    // skipIntro().
    engine::Director::getInstance()->queueBackKey();
    frames(1);
    EXPECT_EQ(pauseRequests(), 0);  // input opens only when the panel has gone
    skipIntro();
    for (int tag : {CandyGameScene::kResurrectionTag, CandyGameScene::kWinTag, CandyGameScene::kPauseTag,
                    CandyGameScene::kBuyToolTag}) {
        // A bare node with the screen's tag is enough to block the back key. It is removed again
        // so that each tag is tested alone.
        engine::Node* cover = engine::Node::create();
        game->addChild(cover, 1, tag);
        engine::Director::getInstance()->queueBackKey();
        frames(1);
        EXPECT_EQ(pauseRequests(), 0) << tag;
        cover->removeFromParent();
    }
    engine::Director::getInstance()->queueBackKey();
    frames(1);
    EXPECT_EQ(pauseRequests(), 1);
    EXPECT_TRUE(layer->isPaused());
    EXPECT_TRUE(game->isPaused());
    game->resumeGame();
    EXPECT_FALSE(layer->isPaused());
}

TEST_F(GameSceneTest, PauseRequestWaitsForTheTutorial) {
    // A tutorial for level 2 whose two gates, pause allowed and tutorial ended, the test opens one
    // at a time.
    struct Level2Tutorial : CandyTutorialGate {
        bool allowed = false, ended = false;
        bool isHasToutorial(int level) const override { return level == 2; }
        bool isPauseTrue() const override { return allowed; }
        bool isTutorialEnd() override { return ended; }
    };
    engine::RefPtr<Level2Tutorial> tutorial(new Level2Tutorial());
    // Gives up the reference that came with new and leaves the RefPtr as owner. The two bool
    // references below point into the object, so they are good as long as that pointer holds it.
    tutorial->release();
    bool& allowed = tutorial->allowed;
    bool& tutorialEnded = tutorial->ended;
    // Set before open(), because the board takes the tutorial while the level is being built.
    services.tutorial = tutorial.get();
    open(2, quietBoard());
    EXPECT_EQ(board->getTutorial(), tutorial.get());  // the board plays the same tutorial
    skipIntro();
    game->onPause();
    EXPECT_EQ(pauseRequests(), 0);
    // The pause button also waits for the end of the tutorial.
    allowed = true;
    // The second argument is the touch phase: 0 is the start and 2 the end, and the button acts on
    // the end.
    layer->menuCallback(nullptr, 2);
    EXPECT_EQ(pauseRequests(), 0);
    tutorialEnded = true;
    layer->menuCallback(nullptr, 0);  // a touch start does nothing
    EXPECT_EQ(pauseRequests(), 0);
    layer->menuCallback(nullptr, 2);
    EXPECT_EQ(pauseRequests(), 1);
}

// ---- tools --------------------------------------------------------------------------------------

class ToolsTest : public GameSceneTest {
protected:
    // Kinds run from 1 to 4 and follow the order of the bar's children. The cast is unchecked, so
    // the bar may hold nothing else in those places.
    CandyPropsSprite* button(int kind) const {
        return static_cast<CandyPropsSprite*>(board->getPropsBar()->getChildren()[kind - 1]);
    }
    engine::Vec2 buttonPoint(int kind) const {
        engine::Node* bar = board->getPropsBar();
        CandyPropsSprite* b = button(kind);
        const engine::Size v = engine::Director::getInstance()->getVisibleSize();
        const float w = b->getContentSize().width * b->getScale();
        const float h = b->getContentSize().height * b->getScale() + 50;
        // The bar's left edge plus the button's left edge inside it, both found by stepping back
        // half a width from the middle. The last term centres the 720-wide layout and is 0 on a
        // 720-wide screen.
        const float left = bar->getPositionX() - bar->getContentSize().width / 2 + b->getPositionX() -
                           b->getContentSize().width * b->getScale() / 2 + (v.width - 720) / 2;
        // The touch area starts 30 above the button's y and is 50 taller than its picture. A
        // picture 100 high at y 0 gives h = 150 and a touch at 30 + 75 = 105.
        return engine::Vec2(left + w / 2, b->getPositionY() + 30 + h / 2);
    }
    // The finger position whose aim point lands in the middle of that cell.
    engine::Vec2 dropPoint(int kind, int row, int col) const {
        CandyGrid* cell = board->gridAt(row, col);
        const engine::Size cs = cell->getContentSize();
        const engine::Size bs = button(kind)->getContentSize();
        // Half the cell forward, then back by the tool's aim offset, using unscaled sizes. With a
        // cell of 80 x 80 and a button of 100 x 120 the shift is 40 - 25 = 15 across and 40 - 60 +
        // 20 = 0 up.
        return pointOf(row, col) +
               engine::Vec2(cs.width / 2 - bs.width / 4, cs.height / 2 - bs.height / 2 + 20);
    }
    void drag(int kind, const engine::Vec2& to) {
        touch(0, buttonPoint(kind));
        touch(1, to);
        touch(2, to);
    }
    // The id is the save key's number, not the tool's kind: the shovel is kind 2 with key 3, the
    // missile kind 3 with key 2. Hammer and bottle have the same number for both.
    int stock(int id) {
        return engine::UserDefault::getInstance()->getIntegerForKey("PRO_" + std::to_string(id) + "_CONT");
    }
    // A piece counts as gone once its removal has begun or it has left the board. The RefPtr keeps
    // the object alive, so it can still be asked afterwards.
    static bool gone(const engine::RefPtr<CanyGameObj>& p) { return p->getIsRemoveing() || !p->getParent(); }
};

TEST_F(ToolsTest, HammerBreaksOnePieceAfterItsBlowAndCostsOne) {
    open(2, quietBoard());
    skipIntro();
    engine::RefPtr<CanyGameObj> target(board->pieceAt(1, 1));
    engine::RefPtr<CanyGameObj> neighbour(board->pieceAt(1, 0));
    drag(1, dropPoint(1, 1, 1));
    EXPECT_TRUE(board->getBusy());
    // The stock goes from 2 to 1 at the drop, before the blow lands.
    EXPECT_EQ(stock(1), 1);
    // Brackets the blow: the piece is still whole at 0.8 s and has to be gone by 1.0 s.
    seconds(0.8f);
    EXPECT_FALSE(gone(target));
    seconds(0.2f);
    EXPECT_TRUE(gone(target));
    EXPECT_FALSE(gone(neighbour));
    EXPECT_FALSE(board->getBusy());
    EXPECT_EQ(layer->getMovesLeft(), 20);  // a tool costs no move
}

TEST_F(ToolsTest, PreviewMarksTheToolsArea) {
    BoardPicture f;
    f.pieces = {"A B A C", "C A C G", "B C B A"};
    open(2, f);
    skipIntro();
    // Draws the marks as text in the shape of the board, x for a marked piece. It reads a piece in
    // every cell, so it needs a board without gaps.
    auto marked = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < board->getRows(); ++r) {
            std::string row;
            for (int c = 0; c < board->getCols(); ++c)
                row += board->pieceAt(r, c)->hasPropSelect() ? 'x' : '.';
            out.push_back(row);
        }
        return out;
    };
    struct Case {
        int kind, row, col;
        std::vector<std::string> picture;
    } cases[] = {
        {1, 1, 1, {"....", ".x..", "...."}},  // hammer: the piece
        {2, 1, 1, {"....", "xxxx", "...."}},  // shovel: the row
        {3, 1, 1, {".x..", ".x..", ".x.."}},  // missile: the column
        {4, 0, 0, {"x.x.", ".x..", "...x"}},  // bottle: the colour
        {1, 1, 3, {"....", "....", "...."}},  // a stone shows nothing
    };
    for (const Case& c : cases) {
        // Press and move without letting go, so the preview shows while the tool is still in the
        // hand.
        touch(0, buttonPoint(c.kind));
        touch(1, dropPoint(c.kind, c.row, c.col));
        EXPECT_EQ(marked(), c.picture) << "kind " << c.kind;
        touch(2, engine::Vec2(700, 1250));  // dropped off the board: nothing used
        EXPECT_EQ(marked(), (std::vector<std::string>{"....", "....", "...."}));
    }
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(stock(id), 2);
}

TEST_F(ToolsTest, DropsThatHitNothingUsableCostNothing) {
    BoardPicture f = quietBoard();
    f.pieces = {"A B A", "C G C", "B C B"};  // a stone in the middle cannot become special
    open(2, f);
    skipIntro();
    drag(1, dropPoint(1, 1, 1));
    drag(4, engine::Vec2(700, 1200));  // outside the board
    // Longer than the second a hammer blow takes, so a delayed effect would show up in the checks.
    seconds(1.5f);
    EXPECT_EQ(stock(1), 2);
    EXPECT_EQ(stock(4), 2);
    EXPECT_FALSE(board->getBusy());
    EXPECT_FALSE(gone(engine::RefPtr<CanyGameObj>(board->pieceAt(1, 1))));
}

TEST_F(ToolsTest, ShovelClearsTheRowAcrossGapsOneColumnPerTenthOfASecond) {
    BoardPicture f;
    f.pieces = {"A B A C D", "C A Z B A"};
    // The 0 makes a gap in the lower row at column 2, which is why the list of pieces below leaves
    // that column out.
    f.cells = {"X X X X X", "X X 0 X X"};
    open(2, f);
    skipIntro();
    std::vector<engine::RefPtr<CanyGameObj>> row;
    for (int c : {0, 1, 3, 4}) row.emplace_back(board->pieceAt(1, c));
    drag(2, dropPoint(2, 1, 3));
    EXPECT_EQ(stock(3), 1);  // the shovel's stock key
    EXPECT_EQ(stock(2), 2);
    // For each piece, the first frame on which it was gone; -1 means not yet.
    std::vector<int> at(row.size(), -1);
    for (int frame = 0; frame < 240; ++frame) {
        frames(1);
        for (size_t i = 0; i < row.size(); ++i)
            if (at[i] < 0 && gone(row[i])) at[i] = frame;
    }
    for (int t : at) ASSERT_GE(t, 0);
    // Columns 0, 1, 3, 4: removed 0.1 s apart per column from the first piece.
    EXPECT_EQ(at[1] - at[0], 6);
    // Index 2 is column 3. At 6 frames per column it goes 18 frames after the first, so the gap
    // still takes up its own tenth of a second.
    EXPECT_EQ(at[2] - at[0], 18);
    EXPECT_EQ(at[3] - at[0], 24);
    EXPECT_FALSE(board->getBusy());
}

TEST_F(ToolsTest, MissileClearsTheWholeColumnOfATallBoard) {
    BoardPicture f;
    // Four rows, one more than the quiet board has, with the missile dropped on row 2 so that it
    // has to work both up and down.
    f.pieces = {"A B", "B A", "A B", "C A"};
    open(2, f);
    skipIntro();
    std::vector<engine::RefPtr<CanyGameObj>> column, other;
    for (int r = 0; r < 4; ++r) {
        column.emplace_back(board->pieceAt(r, 1));
        other.emplace_back(board->pieceAt(r, 0));
    }
    drag(3, dropPoint(3, 2, 1));
    EXPECT_EQ(stock(2), 1);  // the missile's stock key
    std::vector<int> at(4, -1);
    for (int frame = 0; frame < 300; ++frame) {
        frames(1);
        for (int r = 0; r < 4; ++r)
            if (at[r] < 0 && gone(column[r])) at[r] = frame;
    }
    for (int r = 0; r < 4; ++r) {
        ASSERT_GE(at[r], 0) << r;
        EXPECT_EQ(at[r], at[0]) << r;  // all at once
    }
    // Asks for the kill flag instead of gone(), so a neighbour that disappears in some other way
    // later does not fail the test.
    for (auto& p : other) EXPECT_FALSE(p->getIsRemoveByKill());
}

TEST_F(ToolsTest, BottleSendsAMeteorToEveryPieceOfTheColour) {
    open(2, quietBoard());
    skipIntro();
    // Sorted and held before the drop, because afterwards the cells may contain other pieces.
    std::vector<engine::RefPtr<CanyGameObj>> reds, others;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            CanyGameObj* p = board->pieceAt(r, c);
            (p->getKey() == "A" ? reds : others).emplace_back(p);
        }
    }
    // Keeps the loop over the reds from passing on an empty list.
    ASSERT_EQ(reds.size(), 3u);
    drag(4, dropPoint(4, 0, 0));
    EXPECT_EQ(stock(4), 1);
    seconds(6);
    for (auto& p : reds) EXPECT_TRUE(p->getIsRemoveByKill());
    for (auto& p : others) EXPECT_FALSE(p->getIsRemoveByKill());
    EXPECT_FALSE(board->getBusy());
}

}  // namespace

TEST_F(GameSceneTest, AMissingLevelNeverShowsThePreviousBoard) {
    open(2, quietBoard());
    ASSERT_EQ(board->getRows(), 3);
    // Takes down the first level's scene; from here the test works with the new scene and not with
    // board.
    engine::Director::getInstance()->reset();
    engine::Scene* s = CandyGameScene::createScene(9876);  // no such file
    engine::Director::getInstance()->runWithScene(s);
    CandyGameScene* missing = CandyGameScene::of(s);
    EXPECT_EQ(missing->getMapLayer()->getRows(), 0);
    EXPECT_EQ(missing->getMapLayer()->getCols(), 0);
    // The level data is a singleton that outlives the scene, so the size of level 2 would still be
    // there if a failed load did not clear it.
    EXPECT_EQ(CandyLevelData::getInstance()->GetViewSize(), engine::Size(0, 0));
}
