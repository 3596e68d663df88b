// The revival offer and the lose screen after it.
#include "ScreensFixture.h"
#include "engine/ui/LabelAtlas.h"
#include "host/CandyHostDialog.h"
#include "screens/CandyHostRewards.h"
#include "screens/CandyLoseLayer.h"
#include "screens/CandyResurrection.h"
#include "screens/CandygetRewardLayer.h"

namespace {

// Drives the revival window on the level scene ScreensTest builds and checks what comes out of it:
// level operations in calls, coins and the GAME_RESURRECTION counter in the save, host calls, and
// which tagged child the game scene holds. A test sets gold, counter, level type or host behaviour
// first, then opens the window and taps its widgets. Waits are counted in frames of 1/60 s.
class RevivalTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The receiver points at a member of this fixture. ScreensTest::TearDown sets it back to
        // null before the fixture object is destroyed.
        OpJni::setRewardReceiver(&rewards);
    }
    CandyHostRewards rewards;  // the game's own, as the application hands it to the host
    CandyResurrection* openRevival() {
        CandyResurrection* w = CandyResurrection::create();
        w->setCandyGameScene(gameScene);
        return open(w, gameScene, CandyResurrection::kZOrder, CandyResurrection::kTag);
    }
    // A missing widget or one of another type gives "?", so the comparison in the test fails
    // instead of a null pointer being read.
    std::string atlasText(CandyUIWindow* w, const char* name) {
        auto* l = dynamic_cast<engine::ui::LabelAtlas*>(widget(w, name));
        return l ? l->getStringValue() : "?";
    }
    CandySimulatedHost* host() { return CandySimulatedHost::getInstance(); }
};

TEST_F(RevivalTest, PriceFollowsTheRevivalCounter) {
    // Rows are counter and price. Only 2 and 3 cost more than 10; counters outside that range,
    // negative ones included, fall back to 10.
    const int table[][2] = {{0, 10}, {1, 10}, {2, 15}, {3, 20}, {4, 10}, {-1, 10}};
    for (const auto& row : table) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(CandyResurrection::priceForCounter(row[0]), row[1]);
    }
    // The counter is saved before the window opens. At 3 the price is 20, so 19 coins leave the
    // buy button one coin short.
    engine::UserDefault::getInstance()->setIntegerForKey("GAME_RESURRECTION", 3);
    setGold(19);
    CandyResurrection* w = openRevival();
    EXPECT_EQ(atlasText(w, "AtlasLabel_321"), "20");
    EXPECT_EQ(atlasText(w, "AtlasLabel_coins"), "19");
    EXPECT_FALSE(widget(w, "reborn_btn_buy")->isEnabled());
}

TEST_F(RevivalTest, BuyingTakesTheCoinsAndContinuesTheLevel) {
    // Exactly the price: the button must accept an equal balance, and the purchase leaves 0.
    setGold(10);
    CandyResurrection* w = openRevival();
    EXPECT_TRUE(widget(w, "reborn_btn_buy")->isEnabled());
    EXPECT_FALSE(widget(w, "btn_coins")->isEnabled());
    EXPECT_FALSE(widget(w, "btn_add")->isVisible());
    EXPECT_FALSE(widget(w, "btn_offer")->isVisible());
    press(w, "reborn_btn_buy");
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"GameResurrection"});
    // Raised once (the next loss of this attempt shows the lose screen).
    EXPECT_EQ(intKey("GAME_RESURRECTION"), 1);
    EXPECT_EQ(gameScene->getChildByTag(CandyResurrection::kTag), nullptr);
    EXPECT_EQ(gameScene->getChildByTag(CandyLoseLayer::kTag), nullptr);
}

// The simulated host pays the video through the phone host's callback; with the offer open the
// reward revives (1.0 s later) instead of crediting coins.
TEST_F(RevivalTest, AWatchedVideoRevivesOneSecondAfterTheReward) {
    host()->setRewardDelay(0.5f);
    CandyResurrection* w = openRevival();
    ASSERT_TRUE(widget(w, "btn_free")->isEnabled());
    tap(w, "btn_free");
    step(6);  // the press acts
    EXPECT_EQ(hostCallCount("callVideoPlay"), 1);
    seconds(0.5f);                             // the reward arrives
    // The game scene is the scene's one child here; a reward layer added to the scene would make
    // it two.
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // no coin reward layer
    // 54 frames, still short of the one-second wait; the 12 that follow bring it to 66 and past
    // it.
    seconds(0.9f);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(gameScene->getChildByTag(CandyResurrection::kTag), w);
    seconds(0.2f);
    EXPECT_EQ(calls, std::vector<std::string>{"GameResurrection"});
    // Still the fixture's 50 coins: the video neither charged the price nor credited a reward.
    EXPECT_EQ(gold(), 50);
    EXPECT_EQ(intKey("GAME_RESURRECTION"), 1);
    EXPECT_EQ(gameScene->getChildByTag(CandyResurrection::kTag), nullptr);
}

TEST_F(RevivalTest, NoVideoAndFewCoinsLeaveOnlyClosingWhichShowsTheLoseScreen) {
    host()->setVideoReady(false);
    setGold(9);
    CandyResurrection* w = openRevival();
    EXPECT_TRUE(widget(w, "btn_free")->isVisible());
    EXPECT_FALSE(widget(w, "btn_free")->isEnabled());
    EXPECT_FALSE(widget(w, "reborn_btn_buy")->isEnabled());
    // Both buttons are disabled, so these presses must start no video and leave the window open.
    press(w, "btn_free");
    press(w, "reborn_btn_buy");
    EXPECT_EQ(hostCallCount("callVideoPlay"), 0);
    EXPECT_EQ(gameScene->getChildByTag(CandyResurrection::kTag), w);
    press(w, "btn_close");
    EXPECT_EQ(gameScene->getChildByTag(CandyResurrection::kTag), nullptr);
    auto* lose = dynamic_cast<CandyLoseLayer*>(gameScene->getChildByTag(CandyLoseLayer::kTag));
    ASSERT_NE(lose, nullptr);
    EXPECT_EQ(lose->getZOrder(), CandyLoseLayer::kZOrder);
    EXPECT_EQ(lose->getCandyGameScene(), gameScene);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(effectCount("lose"), 1);
}

TEST_F(RevivalTest, ShowsMovesOrTimeByTheLevelType) {
    for (int type : {LEVEL_MOVES, LEVEL_TIME}) {
        SCOPED_TRACE(type);
        CandyLevelData::getInstance()->levelType = type;
        CandyResurrection* w = openRevival();
        EXPECT_EQ(widget(w, "reborn_moves")->isVisible(), type == LEVEL_MOVES);
        EXPECT_EQ(widget(w, "reborn_time")->isVisible(), type == LEVEL_TIME);
        // Removed by hand so the next level type opens its window with no earlier one under the
        // same tag.
        w->removeFromParent();
    }
}

TEST_F(RevivalTest, PressesWithinHalfASecondAreIgnored) {
    host()->setRewardDelay(100);  // no reward during the test
    CandyResurrection* w = openRevival();
    tap(w, "btn_free");
    step(6);
    tap(w, "btn_free");  // 0.13 s after the first action: ignored
    step(6);
    EXPECT_EQ(hostCallCount("callVideoPlay"), 1);
    // 30 more frames take the next tap past the half second counted from the first action.
    seconds(0.5f);
    CandyHostDialog::hideBusy();  // the desktop host's "playing" screen would take the tap
    tap(w, "btn_free");
    step(6);
    EXPECT_EQ(hostCallCount("callVideoPlay"), 2);
}

TEST_F(RevivalTest, OnceTheVideoRevivalIsDecidedClosingNoLongerActs) {
    host()->setRewardDelay(0.1f);
    CandyResurrection* w = openRevival();
    press(w, "btn_free");
    seconds(0.2f);  // the reward has arrived; the revival waits
    // The close press ends about 44 frames after the video tap began (16 + 12 + 16), before the
    // one-second wait can run out.
    press(w, "btn_close");
    seconds(1.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"GameResurrection"});
    EXPECT_EQ(gameScene->getChildByTag(CandyLoseLayer::kTag), nullptr);
}

}  // namespace
