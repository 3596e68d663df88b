// Coins from the host: the reward layer that credits them, and the prompt that earns them.
#include <climits>

#include "ScreensFixture.h"
#include "engine/scene/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "host/CandyAnalytics.h"
#include "host/CandyHostDialog.h"
#include "screens/CandyBuyToolLayer.h"
#include "screens/CandyCoinDisplay.h"
#include "screens/CandyCoins.h"
#include "screens/CandyHostRewards.h"
#include "screens/CandyVideoAndOffer.h"
#include "screens/CandygetRewardLayer.h"
#include "shell/CandyApplication.h"

namespace {

// Sends coin rewards in at the host's entry points and follows them to the stored balance. A
// reward passed to OpJni goes to the registered receiver, shows up as a reward layer in the
// running scene, and changes the gold only about a second later, so the tests step frames between
// sending and checking. The prompt tests start one stage earlier: they press a button, and the
// simulated host's availability flags and reward delay decide what comes back and when.
class CoinsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The receiver is passed by address, so it is a fixture member and not a local: it has to
        // outlive the rewards that a test body sets off.
        OpJni::setRewardReceiver(&rewards);
    }
    CandyHostRewards rewards;  // the game's own, as the application hands it to the host
    // Scans the scene's direct children afresh on each call. The returned pointers are not
    // retained, so ask again after stepping past the moment when a layer removes itself.
    std::vector<CandygetRewardLayer*> rewardLayers() const {
        std::vector<CandygetRewardLayer*> out;
        for (engine::Node* c : scene->getChildren())
            if (auto* r = dynamic_cast<CandygetRewardLayer*>(c)) out.push_back(r);
        return out;
    }
    CandyVideoAndOffer* openPrompt(int tag) {
        return open(CandyVideoAndOffer::create(), scene, CandyVideoAndOffer::kZOrder, tag);
    }
    CandySimulatedHost* host() { return CandySimulatedHost::getInstance(); }
};

// A layer below everything that claims whatever reaches it.
class Floor : public engine::Layer {
public:
    static Floor* create() {
        Floor* f = new Floor();
        f->autorelease();
        f->setTouchEnabled(true);
        return f;
    }
    // Returning true claims the touch. Only touch starts are counted, so a full tap adds one and a
    // lone Began is enough to test with.
    bool ccTouchBegan(engine::Touch*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

TEST_F(CoinsTest, ARewardIsCreditedAfterOneSecondWithItsPlaque) {
    setGold(40);
    OpJni::onCoinsReward(25);
    std::vector<CandygetRewardLayer*> layers = rewardLayers();
    ASSERT_EQ(layers.size(), 1u);
    CandygetRewardLayer* layer = layers[0];
    EXPECT_EQ(layer->getZOrder(), OpJni::kRewardLayerZOrder);
    // At 60 frames a second, 59 frames stop just short of the one-second mark. The next single
    // step credits the coins, 40 + 25 = 65.
    step(59);
    EXPECT_EQ(gold(), 40);
    step(1);
    EXPECT_EQ(gold(), 65);
    EXPECT_EQ(effectCount("goldDeduction"), 1);
    auto* amount = dynamic_cast<engine::LabelAtlas*>(layer->getChildByName("amount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->getString(), ":25");
    seconds(0.5f);
    EXPECT_FLOAT_EQ(layer->getChildByName("plaque")->getScale(), 1.3f);
    // 1 s, 0.5 s and 2.5 s add up to the layer's 4 s on screen. The balance is read again
    // afterwards to show that removing the layer does not credit a second time.
    seconds(2.5f);
    EXPECT_EQ(rewardLayers().size(), 0u);
    EXPECT_EQ(gold(), 65);
}

// Two rewards inside one second used to share one pending amount: the first was lost.
TEST_F(CoinsTest, TwoRewardsInQuickSuccessionAreBothCredited) {
    setGold(0);
    // A delay of 0.1 s is about 6 frames, and the two calls are 3 frames apart. The second reward
    // therefore arrives while the first is still waiting for its one-second credit, which is the
    // overlap this test needs.
    host()->setRewardDelay(0.1f);
    OpJni::callVideoPlay();  // 20 coins
    step(3);
    OpJni::callOfferWall();  // 60 coins
    seconds(0.3f);
    EXPECT_EQ(rewardLayers().size(), 2u);
    seconds(1.0f);
    EXPECT_EQ(gold(), 80);
}

TEST_F(CoinsTest, TheBalanceStaysWithinThirtyTwoBits) {
    // The sum would pass INT_MAX by 15, so it must stop at the limit and not wrap to a negative
    // balance. The INT_MIN case checks the same rule at the lower end.
    setGold(INT_MAX - 5);
    OpJni::onCoinsReward(20);
    seconds(1.1f);
    EXPECT_EQ(gold(), INT_MAX);
    EXPECT_EQ(CandyCoins::saturatedSum(INT_MIN, -1), INT_MIN);
}

TEST_F(CoinsTest, TapsWhileTheRewardShowsNeverReachTheScreenBelow) {
    Floor* floor = Floor::create();
    scene->addChild(floor);
    step();
    OpJni::onCoinsReward(5);
    // The taps fall at about 0 s, 1 s and 2 s, so they cover the layer both before and after it
    // credits the coins.
    for (int i = 0; i < 3; ++i) {
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Began, engine::Vec2(100, 100));
        step();
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Ended, engine::Vec2(100, 100));
        seconds(1.0f);
    }
    EXPECT_EQ(floor->touches, 0);
    seconds(1.5f);  // gone after 4 s
    engine::Director::getInstance()->queueTouch(engine::TouchPhase::Began, engine::Vec2(100, 100));
    step();
    EXPECT_EQ(floor->touches, 1);
}

TEST_F(CoinsTest, RewardRefreshesTheCoinDisplaysOnScreen) {
    // In a level: the open purchase window shows the new balance.
    setGold(5);
    propButton = toolButton(TOOL_HAMMER);
    CandyBuyToolLayer* shop = CandyBuyToolLayer::scene(propButton);
    open(shop, gameScene, CandyBuyToolLayer::kZOrder, CandyBuyToolLayer::kTag);
    OpJni::onCoinsReward(30);
    seconds(1.1f);
    EXPECT_EQ(dynamic_cast<engine::ui::LabelAtlas*>(shop->getWidget("AtlasLabel_coins"))->getStringValue(),
              "35");

    // On the level select: its own refresh.
    engine::Scene* map = engine::Scene::create();
    // Implements the coin display interface with a refresh that only records its name, so the test
    // can tell that this path was taken.
    struct LevelSelect : engine::Layer, CandyCoinDisplay {
        std::vector<std::string>* calls = nullptr;
        void refreshGoldLable() override { calls->push_back("refreshGoldLable"); }
    };
    auto* levelSelect = new LevelSelect();
    levelSelect->autorelease();
    levelSelect->calls = &calls;
    map->addChild(levelSelect, 0, CandyLevelBridge::kLevelSelectTag);
    engine::Director::getInstance()->replaceScene(map);
    // The new scene has to be running before the reward is sent, because the reward looks for its
    // displays there.
    step();
    OpJni::onCoinsReward(1);
    seconds(1.1f);
    // Comparing the whole list also shows that the refresh ran once and that the purchase window
    // part above recorded nothing.
    EXPECT_EQ(calls, std::vector<std::string>{"refreshGoldLable"});
}

TEST_F(CoinsTest, PromptWithNothingToOfferOnlyCloses) {
    host()->setVideoReady(false);
    host()->setOfferAvailable(false);
    CandyVideoAndOffer* prompt = openPrompt(CandyVideoAndOffer::kTagFromLevelSelect);
    EXPECT_FALSE(prompt->getWidget("btn_free")->isEnabled());
    EXPECT_FALSE(prompt->getWidget("btn_offer")->isEnabled());
    press(prompt, "btn_free");
    press(prompt, "btn_offer");
    EXPECT_EQ(hostCallCount("callVideoPlay"), 0);
    EXPECT_EQ(hostCallCount("callOferrwallPlay"), 0);
    press(prompt, "btn_close");
    EXPECT_EQ(scene->getChildByTag(CandyVideoAndOffer::kTagFromLevelSelect), nullptr);
    EXPECT_EQ(hostCallCount("hiddenIcon"), 1);
}

TEST_F(CoinsTest, ARewardRefreshesTheOpenPromptWithoutClosingIt) {
    host()->setOfferAvailable(false);
    host()->setRewardDelay(0.2f);
    CandyVideoAndOffer* prompt = openPrompt(CandyVideoAndOffer::kTagFromLevelSelect);
    press(prompt, "btn_free");
    EXPECT_EQ(hostCallCount("callVideoPlay"), 1);
    // Availability is swapped between the press and the reward. The buttons can only show the new
    // state if the reward made the open prompt ask the host again.
    host()->setOfferAvailable(true);
    host()->setVideoReady(false);
    seconds(1.5f);
    EXPECT_EQ(scene->getChildByTag(CandyVideoAndOffer::kTagFromLevelSelect), prompt);
    EXPECT_FALSE(prompt->getWidget("btn_free")->isEnabled());
    EXPECT_TRUE(prompt->getWidget("btn_offer")->isEnabled());
    // The starting 50 plus 20 for the video. The wait of 1.5 s covers the 0.2 s host delay and the
    // one-second credit.
    EXPECT_EQ(gold(), 70);
}

TEST_F(CoinsTest, PromptIgnoresASecondPressWithinHalfASecond) {
    // Keeps the video's reward out of the test, so nothing but the presses acts on the prompt.
    host()->setRewardDelay(100);
    CandyVideoAndOffer* prompt = openPrompt(CandyVideoAndOffer::kTagFromGame);
    tap(prompt, "btn_free");
    step(6);
    tap(prompt, "btn_offer");
    step(6);
    EXPECT_EQ(hostCallCount("callOferrwallPlay"), 0);
    seconds(0.5f);
    CandyHostDialog::hideBusy();  // the desktop host's "playing" screen would take the tap
    tap(prompt, "btn_offer");
    step(7);
    EXPECT_EQ(hostCallCount("callVideoPlay"), 1);
    EXPECT_EQ(hostCallCount("callOferrwallPlay"), 1);
}

// The launch is what routes the host's rewards to the coin screens.
TEST_F(CoinsTest, AfterTheLaunchARewardShowsTheCoinLayer) {
    // Drops the fixture's receiver, so a reward can only reach the coin screens if the launch
    // registers one itself.
    OpJni::setRewardReceiver(nullptr);
    engine::Director::getInstance()->reset();
    {
        // The block bounds the application's lifetime: the check after it relies on the
        // application having been destroyed.
        CandyApplication app([] { return engine::Scene::create(); });
        app.applicationDidFinishLaunching();
        const int before = gold();
        OpJni::onCoinsReward(7);
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        ASSERT_NE(running, nullptr);
        bool shown = false;
        for (engine::Node* c : running->getChildren()) shown = shown || dynamic_cast<CandygetRewardLayer*>(c);
        EXPECT_TRUE(shown);
        seconds(1.1f);
        EXPECT_EQ(gold(), before + 7);
        // The scenes are dropped while the application still exists, ahead of its destruction at
        // the closing brace.
        engine::Director::getInstance()->reset();
    }
    EXPECT_EQ(OpJni::getRewardReceiver(), nullptr);  // gone with the application
    CandyAnalytics::end();
}

}  // namespace
