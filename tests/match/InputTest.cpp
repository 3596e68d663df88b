// The board's touch handling: play-mode touches and the tool bar.
#include "MatchTestSupport.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "match/CanyGameObj.h"

// Each test starts with a settled board, two of the tool in stock and an empty record of aims. The
// callback sorts the board's reports by its drop flag: aims made while the tool is carried go to
// previews, the release goes to drops.
class ToolBarInput : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        // A later test sets this to 0 once the board stands and expects the change to count at the
        // next touch.
        engine::UserDefault::getInstance()->setIntegerForKey("PRO_1_CONT", 2);
        build({"A B A C", "C A C B", "B C B A"});
        board->setToolAim([this](CandyMapLayer*, const engine::Vec2& p, bool drop) {
            (drop ? drops : previews).push_back(p);
        });
        ASSERT_TRUE(settle());
        // The hammer's button: its hit area starts 30 points above the button's y in the bar.
        hammer = engine::Vec2(720 * 0.28f, 100);
    }
    // Queuing alone delivers nothing; the one frame that follows hands the touch over, so callers
    // can check its effect at once.
    void touch(engine::TouchPhase phase, const engine::Vec2& p) {
        engine::Director::getInstance()->queueTouch(phase, p);
        frames(1);
    }
    engine::Vec2 hammer;
    std::vector<engine::Vec2> previews, drops;
};

TEST_F(ToolBarInput, CarriedToolFollowsTheFingerAndDropsWhereReleased) {
    touch(engine::TouchPhase::Began, hammer);
    ASSERT_NE(board->getDragIcon(), nullptr);
    EXPECT_NE(board->getSelectedProp(), nullptr);
    const engine::Vec2 over = centre(1, 1);
    touch(engine::TouchPhase::Moved, over);
    // The icon rides above the finger and the aim lies below it: a finger at y 300 puts the icon
    // at 350 and the aimed point at 280.
    EXPECT_FLOAT_EQ(board->getDragIcon()->getPositionY(), over.y + 50);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_FLOAT_EQ(previews[0].y, over.y - 20);
    // The play mode does not see moves while a tool is carried: no swap starts.
    EXPECT_EQ(mode->getSecondObj(), nullptr);
    touch(engine::TouchPhase::Ended, over);
    EXPECT_EQ(drops.size(), 1u);
    EXPECT_EQ(board->getDragIcon(), nullptr);
    EXPECT_EQ(board->getSelectedProp(), nullptr);
    EXPECT_FALSE(mode->getIsTouching());
    EXPECT_EQ(events.moves, 0);
}

TEST_F(ToolBarInput, ToolBarIsClosedDuringATutorialAndWhileAToolRuns) {
    tutorial->ended = false;
    touch(engine::TouchPhase::Began, hammer);
    EXPECT_TRUE(board->getTouchAccepted());  // the play mode took it, the board declined
    EXPECT_EQ(board->getDragIcon(), nullptr);
    // Ends the refused touch while the tutorial still runs, so the busy check below begins with no
    // touch in progress.
    touch(engine::TouchPhase::Ended, hammer);
    tutorial->ended = true;

    board->setBusy(true);
    touch(engine::TouchPhase::Began, hammer);
    EXPECT_EQ(board->getDragIcon(), nullptr);
    EXPECT_EQ(board->getSelectedProp(), nullptr);
    touch(engine::TouchPhase::Ended, hammer);
    board->setBusy(false);
    EXPECT_TRUE(drops.empty());
}

// The tool stays selected although no icon is made, unlike the busy case, where nothing is
// selected.
TEST_F(ToolBarInput, ToolWithoutStockPausesAndOffersThePurchase) {
    engine::UserDefault::getInstance()->setIntegerForKey("PRO_1_CONT", 0);
    touch(engine::TouchPhase::Began, hammer);
    EXPECT_EQ(board->getDragIcon(), nullptr);
    EXPECT_NE(board->getSelectedProp(), nullptr);
    EXPECT_TRUE(events.paused);
    EXPECT_EQ(events.purchases, 1);
}
