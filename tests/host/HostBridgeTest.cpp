// The bridge without a Java VM: the simulated desktop host and the coin reward path.
#include <climits>

#include "HostTestSupport.h"
#include "engine/input/Touch.h"
#include "host/CandyHostDialog.h"

namespace {

// Exercises OpJni with no Java VM attached, so its calls land in the CandySimulatedHost singleton
// returned here. Some tests set that host's switches and read back answers or recorded calls;
// others follow a reward from a played video or offer, through a delay, to OpJni::onCoinsReward.
// There the coins either go to an open revival layer or are stored in _coinsReward and shown on a
// reward layer. The fixture acts as the reward receiver and counts both outcomes. Game time moves
// when a test calls steps(), and sixty frames make one second.
CandySimulatedHost* sim() {
    return CandySimulatedHost::getInstance();
}

using SimBridge = HostTest;

TEST_F(SimBridge, NoVmMeansTheSimulatedHostAnswers) {
    // With a VM attached the calls would go to Java, and the switches below would prove nothing.
    ASSERT_FALSE(OpJni::hasJavaVM());
    struct Case {
        const char* name;
        bool (*query)();
        void (CandySimulatedHost::*toggle)(bool);
    };
    // Each row pairs a query of the bridge with the host switch that should decide it. Going
    // through true and then false rules out a constant answer.
    const Case cases[] = {
        {"video", &OpJni::callIsVideoReady, &CandySimulatedHost::setVideoReady},
        {"offer", &OpJni::hasOffer, &CandySimulatedHost::setOfferAvailable},
        {"native ads", &OpJni::isNativeAdsAvailable, &CandySimulatedHost::setNativeAdsAvailable},
        {"icon", &OpJni::hasIcon, &CandySimulatedHost::setIconAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (sim()->*c.toggle)(true);
        EXPECT_TRUE(c.query());
        (sim()->*c.toggle)(false);
        EXPECT_FALSE(c.query());
    }
    // The video answer is the stored one.
    sim()->setVideoReady(true);
    // The loop's last video answer was false, so the true found in _isVideoReady has to come from
    // this call.
    OpJni::callIsVideoReady();
    EXPECT_TRUE(OpJni::_isVideoReady);
}

TEST_F(SimBridge, CallsReachTheHostWithTheirArguments) {
    // Fixed width maps 1080 to 720, a factor of 2/3, so the visible height is 2400 * 2/3 = 1600.
    // showNativeAdByUp passes that size on.
    engine::Director::getInstance()->setFrameSize(1080, 2400);
    engine::Director::getInstance()->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
    OpJni::callShowInterstitial("PAGE_PAUES");
    OpJni::onEvent("into_level", "level_id", 7);
    OpJni::showIcon(0.1f, 0.1f, 0.75f, 0.66f);
    OpJni::showNativeAdByUp();  // visible 720 x 1600
    OpJni::setLevel(12);
    // The whole list is compared, so an extra call or a changed order fails as well as a wrong
    // argument.
    const std::vector<std::string> expected = {
        "callShowInterstitial(PAGE_PAUES)", "onEvent(into_level,level_id,7)", "showIcon(0.1,0.1,0.75,0.66)",
        "showNativeAdByUp(720,1600)", "setLevel(12)"};
    EXPECT_EQ(sim()->getCalls(), expected);
}

// A played video or offer pays through the same path as the phone host's callback, after the
// delay, on the engine's clock.
TEST_F(SimBridge, PlayedVideoOrOfferGrantsCoinsAfterTheDelay) {
    struct Case {
        const char* name;
        void (*play)();
        int coins;
    };
    const Case cases[] = {{"video", &OpJni::callVideoPlay, 20}, {"offer", &OpJni::callOfferWall, 60}};
    useRewardLayers();
    // At 60 frames a second the payment falls due on frame 30: nothing after 29 steps, everything
    // after one more.
    sim()->setRewardDelay(0.5f);  // 30 frames
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one fixture. The amount and the scene are cleared so the second case
        // does not see the first one's coins or layer.
        OpJni::_coinsReward = 0;
        scene->removeAllChildren();
        c.play();
        steps(29);
        EXPECT_EQ(OpJni::_coinsReward, 0);
        EXPECT_EQ(rewardLayersOnScene(), 0);
        steps(1);
        EXPECT_EQ(OpJni::_coinsReward, c.coins);
        EXPECT_EQ(rewardLayersOnScene(), 1);
        steps(120);  // once only
        EXPECT_EQ(rewardLayersOnScene(), 1);
    }
}

TEST_F(SimBridge, TwoPlaysInARowPayTwice) {
    useRewardLayers();
    sim()->setVideoCoins(15);
    OpJni::callVideoPlay();
    steps(10);
    OpJni::callVideoPlay();
    // The second play starts 10 frames after the first, so its payment is the last one due.
    // Waiting a full delay from here plus 10 spare frames covers both.
    steps(static_cast<int>(sim()->getRewardDelay() * 60) + 10);
    EXPECT_EQ(rewardLayersMade, 2);
    // The stored amount is that of the latest reward, not a running total: two payments of 15
    // leave 15, while the layer count shows that both arrived.
    EXPECT_EQ(OpJni::_coinsReward, 15);
}

TEST_F(SimBridge, NothingReadyMeansNoCoins) {
    useRewardLayers();
    sim()->setVideoReady(false);
    sim()->setOfferAvailable(false);
    OpJni::callVideoPlay();
    OpJni::callOfferWall();
    // Ten seconds, so that a payment that was merely late would still be noticed.
    steps(600);
    EXPECT_EQ(OpJni::_coinsReward, 0);
    EXPECT_EQ(rewardLayersMade, 0);
}

TEST_F(SimBridge, VideoWatchedForTheRevivalRevivesInsteadOfCrediting) {
    useRewardLayers();
    openRevivalLayer();
    OpJni::callVideoPlay();
    // The cast drops any fraction of a frame, and the extra frame makes up for it.
    steps(static_cast<int>(sim()->getRewardDelay() * 60) + 1);
    EXPECT_EQ(revivals, 1);
    EXPECT_EQ(OpJni::_coinsReward, 0);
    EXPECT_EQ(rewardLayersMade, 0);
}

TEST_F(SimBridge, BackKeyAsksBeforeLeavingUnlessSwitchedOff) {
    sim()->setExitOnBack(false);
    OpJni::callOnBackPressed();
    EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
    EXPECT_EQ(CandyHostDialog::confirmShown(), nullptr);
    sim()->setExitOnBack(true);
    // A session has to be open here, or the isStarted() check after Quit would pass without Quit
    // having closed anything.
    CandyAnalytics::start(CandyAnalytics::getAppKey(), "google");
    // Queues a press and a release in the middle of the rectangle; the queued touches are handled
    // in the step that follows.
    auto tap = [this](const engine::Rect& r) {
        const engine::Vec2 at(r.getMidX(), r.getMidY());
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Began, at);
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Ended, at);
        steps(1);
    };
    // Back shows the question; back again, or Stay, keeps playing.
    OpJni::callOnBackPressed();
    ASSERT_NE(CandyHostDialog::confirmShown(), nullptr);
    OpJni::callOnBackPressed();
    EXPECT_EQ(CandyHostDialog::confirmShown(), nullptr);
    OpJni::callOnBackPressed();
    steps(1);
    tap(CandyHostDialog::confirmShown()->getStayRect());
    EXPECT_EQ(CandyHostDialog::confirmShown(), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
    // Quit ends the game as the host's exit callback does.
    OpJni::callOnBackPressed();
    steps(1);
    tap(CandyHostDialog::confirmShown()->getQuitRect());
    EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
    EXPECT_FALSE(CandyAnalytics::isStarted());
}

TEST_F(SimBridge, PhoneOnlyFeaturesAndPlayingRewardsShowSomethingOnTheDesktop) {
    OpJni::callShare();
    ASSERT_NE(scene->getChildByTag(CandyHostDialog::kMessageTag), nullptr);
    // Three seconds of frames with no input, enough for the message to remove itself.
    steps(60 * 3);
    EXPECT_EQ(scene->getChildByTag(CandyHostDialog::kMessageTag), nullptr) << "the message goes by itself";
    OpJni::callToMarket();
    EXPECT_NE(scene->getChildByTag(CandyHostDialog::kMessageTag), nullptr);
    OpJni::callVideoPlay();
    EXPECT_NE(scene->getChildByTag(CandyHostDialog::kBusyTag), nullptr) << "the video is playing";
    // The busy sign lasts as long as the reward delay. No reward receiver is set in this test, yet
    // the coins are still stored.
    steps(static_cast<int>(sim()->getRewardDelay() * 60) + 1);
    EXPECT_EQ(scene->getChildByTag(CandyHostDialog::kBusyTag), nullptr);
    EXPECT_EQ(OpJni::_coinsReward, sim()->getVideoCoins());
}

using CoinsReward = HostTest;

TEST_F(CoinsReward, PositiveAmountIsStoredAndShown) {
    useRewardLayers();
    OpJni::onCoinsReward(35);
    EXPECT_EQ(OpJni::_coinsReward, 35);
    // rewardLayersOnScene() also checks that the layer was added at kRewardLayerZOrder.
    EXPECT_EQ(rewardLayersOnScene(), 1);
}

TEST_F(CoinsReward, ZeroOrNegativeChangesNothing) {
    useRewardLayers();
    // A start value other than 0 tells an untouched amount from one that was reset.
    OpJni::_coinsReward = 9;
    for (int coins : {0, -1, INT_MIN}) {
        SCOPED_TRACE(coins);
        OpJni::onCoinsReward(coins);
        EXPECT_EQ(OpJni::_coinsReward, 9);
        EXPECT_EQ(rewardLayersMade, 0);
    }
}

TEST_F(CoinsReward, OpenRevivalTakesItWhateverTheAmount) {
    useRewardLayers();
    openRevivalLayer();
    const int amounts[] = {50, 0, -5};
    for (int coins : amounts) OpJni::onCoinsReward(coins);
    // The revival is looked for before the amount is judged: 0 and -5 would be ignored without it,
    // but here they revive like the 50 does.
    EXPECT_EQ(revivals, 3);
    EXPECT_EQ(OpJni::_coinsReward, 0);
    EXPECT_EQ(rewardLayersMade, 0);
}

TEST_F(CoinsReward, RevivalLayerOutsideTheGameSceneLayerDoesNotCount) {
    useRewardLayers();
    engine::Node* stray = engine::Node::create();
    // The node has the revival tag but hangs directly on the scene. The bridge looks for it under
    // the node tagged kGameSceneLayerTag, so the coins are credited as usual.
    scene->addChild(stray, 0, OpJni::kRevivalLayerTag);
    OpJni::onCoinsReward(10);
    EXPECT_EQ(OpJni::_coinsReward, 10);
    EXPECT_EQ(rewardLayersOnScene(), 1);
}

TEST_F(CoinsReward, WithoutAScreenOrSceneItIsStoredAndNothingBreaks) {
    OpJni::onCoinsReward(12);  // no reward screen registered
    EXPECT_EQ(OpJni::_coinsReward, 12);
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    useRewardLayers();
    // After this there is no scene to search, so the check below uses the fixture's own counter.
    // It shows that no layer is even created.
    engine::Director::getInstance()->reset();  // no running scene
    OpJni::onCoinsReward(13);
    EXPECT_EQ(OpJni::_coinsReward, 13);
    EXPECT_EQ(rewardLayersMade, 0);
}

TEST_F(CoinsReward, SignInAndExitCallbacks) {
    OpJni::onSignSucc();
    EXPECT_TRUE(OpJni::_isConnSucc);
    CandyAnalytics::start(CandyAnalytics::getAppKey(), "google");
    OpJni::onExitApp();
    EXPECT_FALSE(CandyAnalytics::isStarted());
    EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
    const std::vector<std::string> lines = analyticsLines();
    ASSERT_FALSE(lines.empty());
    // Searches the raw text, so it relies on the log having no space around the colon.
    EXPECT_NE(lines.back().find("\"event\":\"end\""), std::string::npos);
}

}  // namespace
