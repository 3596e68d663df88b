// The rate prompt in its two variants and how it moves "HAVE_RATE_LEVEL".
#include "ScreensFixture.h"
#include "screens/CandyFiveStarLayer.h"
#include "screens/CandyLoseLayer.h"
#include "screens/CandyWinLayer.h"

namespace {

// Each test opens the prompt over the level scene of the fixture, answers it with real touches and
// compares the save keys, the recorded level calls and the screens that follow.
class RateTest : public ScreensTest {
protected:
    // IS_FUHUO picks the variant and is stored before the window is created, so it is in place
    // however early the window reads it.
    CandyFiveStarLayer* openRate(bool revival) {
        engine::UserDefault::getInstance()->setBoolForKey("IS_FUHUO", revival);
        CandyFiveStarLayer* w = CandyFiveStarLayer::create();
        w->setCandyGameScene(gameScene);
        return open(w, gameScene, CandyFiveStarLayer::kZOrder);
    }
    engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
};

TEST_F(RateTest, AnswersPushTheRateLevelAndLeadOn) {
    struct Case {
        bool revival;
        const char* button;
        int rateLevel;
        bool rated;
        std::vector<std::string> calls;
        bool loseScreen;
    };
    const Case cases[] = {
        {false, "btn_close", 11, false, {"toWinlayer"}, false},
        {false, "btn_rate", 16, true, {"toWinlayer"}, false},
        {true, "btn_close", 11, false, {}, true},
        {true, "btn_rate", 16, true, {"GameResurrection"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.revival ? "after a loss: " : "after a win: ") + c.button);
        calls.clear();
        // The expected results count from this 6: closing gives 11, five more, and rating gives
        // 16, ten more.
        store()->setIntegerForKey("HAVE_RATE_LEVEL", 6);
        store()->setBoolForKey("HAVE_RATE", false);
        store()->setIntegerForKey("GAME_RESURRECTION", 0);
        // The host's call list keeps growing, so without this the fourth case would count the
        // second case's callViewInMarket too and see 2.
        CandySimulatedHost::getInstance()->clearCalls();
        CandyFiveStarLayer* w = openRate(c.revival);
        EXPECT_EQ(widget(w, "Image_fuhuo")->isVisible(), c.revival);
        EXPECT_EQ(widget(w, "Image_rate")->isVisible(), !c.revival);
        // The answer takes the window out of the tree; this reference keeps it alive for the
        // getParent() checks afterwards.
        engine::RefPtr<CandyFiveStarLayer> keep(w);
        tap(w, c.button);
        step(7);
        EXPECT_EQ(store()->getIntegerForKey("HAVE_RATE_LEVEL", 0), c.rateLevel);
        EXPECT_EQ(store()->getBoolForKey("HAVE_RATE", false), c.rated);
        EXPECT_EQ(hostCallCount("callViewInMarket"), c.rated ? 1 : 0);
        if (c.rated) {
            // Rating continues 1.0 s later.
            seconds(0.9f);
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(w->getParent(), gameScene);
            seconds(0.2f);
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(w->getParent(), nullptr);
        EXPECT_EQ(store()->getIntegerForKey("GAME_RESURRECTION", 0), c.revival && c.rated ? 1 : 0);
        engine::Node* lose = gameScene->getChildByTag(CandyLoseLayer::kTag);
        EXPECT_EQ(lose != nullptr, c.loseScreen);
        // The screen closed in the third case would otherwise still be found by its tag in the
        // fourth, which expects none.
        if (lose) lose->removeFromParent();
    }
}

TEST_F(RateTest, ASecondAnswerIsIgnored) {
    CandyFiveStarLayer* w = openRate(false);
    engine::RefPtr<CandyFiveStarLayer> keep(w);
    tap(w, "btn_rate");
    // 0.6 s is still before the 1.0 s continuation, so the prompt is open when the second button
    // is tapped.
    seconds(0.6f);
    tap(w, "btn_close");
    seconds(1.0f);
    EXPECT_EQ(store()->getIntegerForKey("HAVE_RATE_LEVEL", 6), 16);
    EXPECT_EQ(calls, std::vector<std::string>{"toWinlayer"});
}

// Without the level-play layer the prompt opens the win screen itself.
TEST_F(RateTest, WithoutTheLevelLayerTheWinScreenGoesOnTheRunningScene) {
    // With this child gone, the recording level's toWinlayer() returns false and records nothing,
    // which sends the prompt down its own path.
    gameLayer->removeFromParent();
    CandyFiveStarLayer* w = openRate(false);
    press(w, "btn_close");
    auto* win = dynamic_cast<CandyWinLayer*>(scene->getChildByTag(CandyWinLayer::kTag));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->getZOrder(), CandyWinLayer::kZOrder);
    EXPECT_EQ(win->getCandyGameScene(), gameScene);
    EXPECT_EQ(hostCallCount("onEvent(win_level,level_id,4)"), 1);
}

}  // namespace
