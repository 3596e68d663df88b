// The tool purchase window: prices by stock id, what a short balance does, the picture and text
// of the pressed tool.
#include "ScreensFixture.h"
#include "board/CandyPropsSprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "screens/CandyBuyToolLayer.h"
#include "screens/CandyGameScreens.h"
#include "screens/CandyVideoAndOffer.h"

namespace {

// Buys tools through the purchase window and checks the price shown, the coins taken and the calls
// made to the level. The pressed tool button decides the kind, the kind maps to a stock id, and
// the stock id gives the price, so kind and stock id must not be mixed up. With enough coins a
// purchase closes the window and resumes the level. With too few, the buy button opens the coin
// prompt in the outer scene while the window stays in the game scene and the level stays paused.
class PurchaseTest : public ScreensTest {
protected:
    // The button is set and attached before the window is built, because the window takes its kind
    // from it. The game scene is given before opening, since closing calls back into it.
    CandyBuyToolLayer* openFor(int kind) {
        propButton = toolButton(kind);
        gameScene->addChild(propButton);
        CandyBuyToolLayer* w = CandyBuyToolLayer::scene(propButton);
        w->setGameScene(gameScene);
        return open(w, gameScene, CandyBuyToolLayer::kZOrder, CandyBuyToolLayer::kTag);
    }
    // A widget of another type gives "?", so the comparison fails with a readable value and does
    // not crash on a null cast.
    std::string atlasText(CandyUIWindow* w, const char* name) {
        auto* l = dynamic_cast<engine::ui::LabelAtlas*>(widget(w, name));
        return l ? l->getStringValue() : "?";
    }
    bool enabled(CandyUIWindow* w, const char* name) { return widget(w, name)->isEnabled(); }
    CandySimulatedHost* host() { return CandySimulatedHost::getInstance(); }
};

// Fixture prices by stock id: 30, 0, 40, 60. Kind 2 (shovel) sells stock 3, kind 3 (missile)
// stock 2, whose listed price 0 is charged as 10.
TEST_F(PurchaseTest, BuyingChargesTheStockPriceAndAddsOneTool) {
    struct Case {
        int kind;
        int balance;
        const char* shownPrice;
        int left;
        const char* picture;
        const char* text;
    };
    // Hammer and bottle are bought with exactly their price, which shows that an equal balance is
    // enough. The missile shows 0 but takes 10, so 25 coins become 15.
    const Case cases[] = {
        {TOOL_HAMMER, 30, "30", 0, "UI/Candyitem/Candy_item_a.png", "Hammer text"},
        {TOOL_SHOVEL, 100, "40", 60, "UI/Candyitem/Candy_item_b.png", "Shovel text"},
        {TOOL_MISSILE, 25, "0", 15, "UI/Candyitem/Candy_item_c.png", "Missile text"},
        {TOOL_BOTTLE, 60, "60", 0, "UI/Candyitem/Candy_item_d.png", "Bottle text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        calls.clear();
        setGold(c.balance);
        CandyBuyToolLayer* w = openFor(c.kind);
        EXPECT_EQ(atlasText(w, "AtlasLabel_321"), c.shownPrice);
        EXPECT_EQ(atlasText(w, "AtlasLabel_coins"), std::to_string(c.balance));
        EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(widget(w, "item_a"))->getTexturePath(), c.picture);
        EXPECT_EQ(dynamic_cast<engine::ui::Label*>(widget(w, "item_text"))->getStringValue(), c.text);
        EXPECT_TRUE(enabled(w, "reborn_btn_buy"));
        // Effects add up over the cases, so the count is taken just before the press and compared
        // as a difference of one.
        const int deductions = effectCount("goldDeduction");
        engine::RefPtr<CandyBuyToolLayer> keep(w);
        press(w, "reborn_btn_buy");
        EXPECT_EQ(gold(), c.left);
        // The order matters: the tool is added to the button before the level resumes.
        EXPECT_EQ(calls, (std::vector<std::string>{"updatePropCnt 1", "resumeGame"}));
        EXPECT_EQ(effectCount("goldDeduction"), deductions + 1);
        EXPECT_EQ(w->getParent(), nullptr);
    }
}

TEST_F(PurchaseTest, ShortBalanceWithAVideoOpensThePromptAndKeepsThePause) {
    // One coin short of the hammer's price of 30.
    setGold(29);
    CandyBuyToolLayer* w = openFor(TOOL_HAMMER);
    // The button stays enabled although the balance is short, because the press leads to a way of
    // earning coins.
    EXPECT_TRUE(enabled(w, "reborn_btn_buy"));
    press(w, "reborn_btn_buy");
    EXPECT_NE(dynamic_cast<CandyVideoAndOffer*>(scene->getChildByTag(CandyVideoAndOffer::kTagFromGame)),
              nullptr);
    EXPECT_EQ(scene->getChildByTag(CandyVideoAndOffer::kTagFromGame)->getZOrder(),
              CandyVideoAndOffer::kZOrder);
    EXPECT_EQ(gameScene->getChildByTag(CandyBuyToolLayer::kTag), w);
    EXPECT_EQ(gold(), 29);
    // With no resumeGame recorded, the level is still paused behind the prompt.
    EXPECT_TRUE(calls.empty());
    // The prompt covers the purchase fully: the window below is hidden until the prompt closes.
    EXPECT_FALSE(w->isVisible());
    auto* prompt = dynamic_cast<CandyVideoAndOffer*>(scene->getChildByTag(CandyVideoAndOffer::kTagFromGame));
    // Lets the prompt finish opening before it is pressed; the longer step after the press lets it
    // finish closing.
    step(10);
    press(prompt, "btn_close");
    step(30);
    EXPECT_EQ(scene->getChildByTag(CandyVideoAndOffer::kTagFromGame), nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(gameScene->getChildByTag(CandyBuyToolLayer::kTag), w);
}

// A window that went while its prompt was open is not brought back when the prompt closes.
TEST_F(PurchaseTest, APromptThatOutlivesItsWindowBringsNothingBack) {
    setGold(29);
    CandyBuyToolLayer* w = openFor(TOOL_HAMMER);
    engine::RefPtr<CandyBuyToolLayer> keep(w);
    press(w, "reborn_btn_buy");
    auto* prompt = dynamic_cast<CandyVideoAndOffer*>(scene->getChildByTag(CandyVideoAndOffer::kTagFromGame));
    ASSERT_NE(prompt, nullptr);
    // Takes the window away directly, without its own closing steps, while the prompt still covers
    // it. The reference above keeps the object valid for the last check.
    w->removeFromParent();
    step(10);
    press(prompt, "btn_close");
    step(30);
    EXPECT_EQ(scene->getChildByTag(CandyVideoAndOffer::kTagFromGame), nullptr);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(PurchaseTest, ShortBalanceWithNoWayToEarnLeavesEverythingShut) {
    // With both the video and the offer wall gone there is nothing for the prompt to offer, so the
    // same 29 coins now leave the buttons disabled.
    host()->setVideoReady(false);
    host()->setOfferAvailable(false);
    setGold(29);
    CandyBuyToolLayer* w = openFor(TOOL_HAMMER);
    EXPECT_FALSE(enabled(w, "reborn_btn_buy"));
    EXPECT_FALSE(enabled(w, "btn_coins"));
    EXPECT_FALSE(widget(w, "btn_add")->isVisible());
    press(w, "reborn_btn_buy");
    press(w, "btn_coins");
    EXPECT_EQ(scene->getChildByTag(CandyVideoAndOffer::kTagFromGame), nullptr);
    EXPECT_EQ(gameScene->getChildByTag(CandyBuyToolLayer::kTag), w);
    EXPECT_EQ(gold(), 29);
    // Closing still resumes the level.
    press(w, "item_btn_close");
    // A single entry also shows that the two presses on disabled buttons did not reach the level.
    EXPECT_EQ(calls, std::vector<std::string>{"resumeGame"});
    EXPECT_EQ(gameScene->getChildByTag(CandyBuyToolLayer::kTag), nullptr);
}

TEST_F(PurchaseTest, CoinButtonShrinksThePlusSignAndOpensThePrompt) {
    host()->setVideoReady(false);  // the offer wall alone is enough
    CandyBuyToolLayer* w = openFor(TOOL_BOTTLE);
    engine::ui::Widget* coins = widget(w, "btn_coins");
    engine::ui::Widget* plus = widget(w, "btn_add");
    // The touch is held and not released, so the pressed look can be read: the plus sign shrinks
    // to 0.8 while the button that was touched keeps its size.
    engine::Director::getInstance()->queueTouch(engine::TouchPhase::Began, coins->getWorldPosition());
    step(7);
    EXPECT_FLOAT_EQ(plus->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(coins->getScaleX(), 1.0f);
    // The prompt opens on release, once the plus sign has grown back to full size.
    engine::Director::getInstance()->queueTouch(engine::TouchPhase::Ended, coins->getWorldPosition());
    step(8);
    EXPECT_FLOAT_EQ(plus->getScaleX(), 1.0f);
    EXPECT_NE(scene->getChildByTag(CandyVideoAndOffer::kTagFromGame), nullptr);
}

TEST_F(PurchaseTest, AKindOutsideTheBarKeepsTheLayoutPictureAndCannotCrash) {
    // 7 is none of the bar's four kinds. It falls back to stock id 0 and is charged 10, the same
    // amount as a listed price of 0.
    CandyBuyToolLayer* w = openFor(7);
    EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(widget(w, "item_a"))->getTexturePath(), "");
    EXPECT_EQ(CandyConfigData::stockIdOfTool(7), 0);
    EXPECT_EQ(CandyBuyToolLayer::chargedPrice(7), 10);
}

}  // namespace

namespace {

// Through the game's own wiring: the level asks for the screen, the real props-bar button
// gives the kind and takes the bought tool.
TEST_F(PurchaseTest, TheLevelsScreenHookSellsForARealPropsButton) {
    CandyGameScreens screens;
    // The shovel is kind 2 but sells stock 3. The two counters start at different values, so a
    // mix-up shows: PRO_3_CONT must go from 0 to 1 while PRO_2_CONT stays at 5.
    engine::UserDefault::getInstance()->setIntegerForKey("PRO_3_CONT", 0);
    engine::UserDefault::getInstance()->setIntegerForKey("PRO_2_CONT", 5);
    setGold(40);
    CandyPropsSprite* shovel = CandyPropsSprite::create(TOOL_SHOVEL);
    gameScene->addChild(shovel);
    engine::Node* screen = screens.createScreen(CandyGameScreens::Screen::BuyTool, gameScene, shovel);
    auto* w = dynamic_cast<CandyBuyToolLayer*>(screen);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getKind(), 2);
    // The hook passes the game scene on itself; in openFor the test does that by hand.
    EXPECT_EQ(w->getGameScene(), gameScene);
    // The created screen is not attached to anything yet, so adding it with its order and tag is
    // left to the caller.
    open(w, gameScene, CandyBuyToolLayer::kZOrder, CandyBuyToolLayer::kTag);
    press(w, "reborn_btn_buy");
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(intKey("PRO_3_CONT"), 1);
    EXPECT_EQ(intKey("PRO_2_CONT"), 5);
    // There is no updatePropCnt entry here: that one comes from the fixture's button, while the
    // real button writes the new count to the store.
    EXPECT_EQ(calls, std::vector<std::string>{"resumeGame"});

    using Screen = CandyGameScreens::Screen;
    // These screens take no tool button, so null is passed. They are only created and checked for
    // type, not opened.
    for (Screen s : {Screen::Win, Screen::Lose, Screen::Resurrection, Screen::FiveStar, Screen::Suspend}) {
        engine::Node* n = screens.createScreen(s, gameScene, nullptr);
        EXPECT_NE(dynamic_cast<CandyUIWindow*>(n), nullptr) << static_cast<int>(s);
    }
}

}  // namespace
