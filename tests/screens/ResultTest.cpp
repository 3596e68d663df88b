// The win and lose screens: what they show and where their choices lead.
#include "ScreensFixture.h"
#include "engine/ui/LabelAtlas.h"
#include "screens/CandyLoseLayer.h"
#include "screens/CandyWinLayer.h"

namespace {

// The helpers attach a result window to the game scene with its own z-order and tag, then let its
// opening animation finish.
class ResultTest : public ScreensTest {
protected:
    CandyWinLayer* openWin() {
        CandyWinLayer* w = CandyWinLayer::create();
        w->setCandyGameScene(gameScene);
        return open(w, gameScene, CandyWinLayer::kZOrder, CandyWinLayer::kTag);
    }
    CandyLoseLayer* openLose() {
        CandyLoseLayer* w = CandyLoseLayer::create();
        w->setCandyGameScene(gameScene);
        return open(w, gameScene, CandyLoseLayer::kZOrder, CandyLoseLayer::kTag);
    }
    // Call it before opening the win screen: it also makes the level current, so the window shows
    // the score and stars stored here.
    void record(int level, int score, int stars) {
        CandyUserData* user = CandyUserData::sharedUserData();
        user->currentLevel = level;
        user->SetLevelScore(level, score);
        user->SetLevelStarNum(level, stars);
    }
};

TEST_F(ResultTest, WinShowsTheScoresAndOneSparklePerStar) {
    for (int stars = 0; stars <= 3; ++stars) {
        SCOPED_TRACE(stars);
        audio->calls.clear();
        // The score rises from 1000 to 1003 over the rounds, so the newest is also the best and
        // both labels must read the same.
        record(4, 1000 + stars, stars);
        CandyWinLayer* w = openWin();
        auto* score = dynamic_cast<engine::ui::LabelAtlas*>(widget(w, "score"));
        EXPECT_EQ(score->getStringValue(), std::to_string(1000 + stars));
        EXPECT_EQ(dynamic_cast<engine::ui::LabelAtlas*>(widget(w, "best_score"))->getStringValue(),
                  std::to_string(1000 + stars));
        EXPECT_EQ(effectCount("win"), 1);
        seconds(1.1f);
        // With 2 stars, win_1star and win_2star are visible with one sound each, while win_3star
        // stays hidden and silent.
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(widget(w, "win_" + std::to_string(n) + "star")->isVisible(), n <= stars) << n;
            EXPECT_EQ(effectCount("ui_winstar" + std::to_string(n)), n <= stars ? 1 : 0) << n;
        }
        w->removeFromParent();
    }
}

TEST_F(ResultTest, InterstitialHalfASecondAfterTheStars) {
    record(4, 500, 1);
    // Added by hand because openWin() would run 10 frames before the loop starts counting.
    CandyWinLayer* w = CandyWinLayer::create();
    gameScene->addChild(w, CandyWinLayer::kZOrder, CandyWinLayer::kTag);
    // "Add" (6 frames), "star" (12 frames), then 0.5 s.
    int frames = 0;
    // The limit of 200 ends the loop if the call never comes, and the upper bound below then
    // fails.
    while (hostCallCount("InterstitialForNecessary") == 0 && frames < 200) {
        step();
        ++frames;
    }
    // At 60 frames a second, 0.5 s is 30 frames, so the call is due at frame 48; three more are
    // allowed for the steps between stages.
    EXPECT_GE(frames, 6 + 12 + 30);
    EXPECT_LE(frames, 6 + 12 + 30 + 3);
    // Two more seconds show that the interstitial is asked for once and not repeated.
    step(120);
    EXPECT_EQ(hostCallCount("InterstitialForNecessary"), 1);
}

TEST_F(ResultTest, WinChoicesSetTheNavigationAndLeave) {
    struct Case {
        const char* button;
        int level;
        int levelAfter;
        bool gift;
        int music;
    };
    // The fixture configures 20 levels but ships 5: next on the last one plays it again.
    const Case cases[] = {
        {"btn_next", 4, 5, true, 101},
        {"btn_next", 5, 5, true, 101},
        {"btn_restart", 4, 4, true, 102},
        {"btn_menu", 4, 4, false, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " on " + std::to_string(c.level));
        calls.clear();
        // Both flags start at the opposite of what is expected, so a choice that leaves them
        // untouched fails.
        CandyConfigData::isShowGameOrLevel = true;
        CandyConfigData::isShowGiftLayer = !c.gift;
        record(c.level, 100, 2);
        CandyWinLayer* w = openWin();
        // Leaving detaches the window, and its parent is still read after that.
        engine::RefPtr<CandyWinLayer> keep(w);
        press(w, c.button);
        EXPECT_EQ(CandyUserData::sharedUserData()->currentLevel, c.levelAfter);
        EXPECT_FALSE(CandyConfigData::isShowGameOrLevel);
        EXPECT_EQ(CandyConfigData::isShowGiftLayer, c.gift);
        // Comparing the whole vector also checks the order: the board is cleaned up before the
        // level is left.
        EXPECT_EQ(calls, (std::vector<std::string>{"hideMask", "deleteArmature", "loading"}));
        EXPECT_EQ(CandySoundController::m_bgmId, c.music);
        EXPECT_EQ(w->getParent(), nullptr);
        EXPECT_EQ(hostCallCount("concealNativeAd"), 1);
        CandySimulatedHost::getInstance()->clearCalls();
        // Leaving replaced the running scene with an empty one; the next round needs the level
        // scene running again to receive its touches.
        backToLevel();
    }
}

TEST_F(ResultTest, ASecondPressOnTheWinScreenIsIgnored) {
    record(4, 100, 3);
    CandyWinLayer* w = openWin();
    engine::RefPtr<CandyWinLayer> keep(w);
    // tap() takes two frames, whereas press() would wait another 14 and the window could be gone
    // before the second button is touched.
    tap(w, "btn_next");
    tap(w, "btn_menu");
    step(20);
    EXPECT_EQ(w->getChoice(), 1);
    EXPECT_EQ(count("loading"), 1);
    EXPECT_EQ(CandyUserData::sharedUserData()->currentLevel, 5);
}

TEST_F(ResultTest, NativeAdOnlyWhenTheHostHasOne) {
    record(4, 100, 1);
    openWin()->removeFromParent();
    EXPECT_EQ(hostCallCount("showNativeAdByPostion"), 0);
    CandySimulatedHost::getInstance()->setNativeAdsAvailable(true);
    openWin();
    ASSERT_EQ(hostCallCount("showNativeAdByPostion"), 1);
    // win_panel at y 640 (scale 1), Panel_btn_next at y 120, btn_next 70 high, 1280 visible.
    const float expected = (640.0f - 0 + 120.0f * 1 - 70.0f * 1 / 2) / 1280.0f;
    char text[64];
    std::snprintf(text, sizeof text, "%g", expected);
    bool found = false;
    for (const std::string& c : CandySimulatedHost::getInstance()->getCalls())
        if (c.rfind("showNativeAdByPostion", 0) == 0) found = c.find(text) != std::string::npos;
    EXPECT_TRUE(found) << text;
}

TEST_F(ResultTest, LoseChoicesSetTheNavigationAndLeave) {
    struct Case {
        const char* button;
        bool gift;
    };
    // The lose screen expects music 101 for both buttons, unlike the win screen, where restarting
    // gives 102.
    for (const Case& c : {Case{"btn_restart", true}, Case{"btn_menu", false}}) {
        SCOPED_TRACE(c.button);
        calls.clear();
        CandyConfigData::isShowGameOrLevel = true;
        CandyConfigData::isShowGiftLayer = !c.gift;
        CandyLoseLayer* w = openLose();
        engine::RefPtr<CandyLoseLayer> keep(w);
        press(w, c.button);
        EXPECT_FALSE(CandyConfigData::isShowGameOrLevel);
        EXPECT_EQ(CandyConfigData::isShowGiftLayer, c.gift);
        EXPECT_EQ(calls, (std::vector<std::string>{"hideMask", "deleteArmature", "loading"}));
        EXPECT_EQ(CandySoundController::m_bgmId, 101);
        EXPECT_EQ(w->getParent(), nullptr);
        backToLevel();
    }
}

TEST_F(ResultTest, ResultScreensPauseTheMusicAndGiveItBack) {
    // Music has to be playing first, and the list is cleared after it starts so that front() is
    // the first thing the opening window does.
    CandySoundController::shareSoundController()->backgroundSound(102, true);
    audio->calls.clear();
    CandyLoseLayer* lose = openLose();
    EXPECT_EQ(audio->calls.front(), "pause");
    lose->removeFromParent();
    EXPECT_EQ(audio->calls.back(), "resume");

    // With music switched off, neither opening nor closing the window may record a resume.
    CandyUserData::sharedUserData()->SetIsMusicOn(false);
    audio->calls.clear();
    openLose()->removeFromParent();
    for (const std::string& c : audio->calls) EXPECT_NE(c, "resume");
}

}  // namespace
