// The windows in real levels: the game scene, the level rules and the board open them, and
// their choices act on the level through the game's own wiring.
#include <fstream>
#include <sstream>
#include <string>

#include "LevelTestSupport.h"
#include "board/CandyMapLayer.h"
#include "board/CandyPropsSprite.h"
#include "data/CandyConfigData.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "host/CandySimulatedHost.h"
#include "host/OpJni.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "screens/CandyBuyToolLayer.h"
#include "screens/CandyGameScreens.h"
#include "screens/CandyHostRewards.h"
#include "screens/CandyLevelBridge.h"
#include "screens/CandyLoseLayer.h"
#include "screens/CandyResurrection.h"
#include "screens/CandyWinLayer.h"
#include "screens/CandysuspendLayer.h"
#include "shell/CandyloadingLayer.h"

namespace {

// Runs a real level with the game's own windows in place of the base fixture's services. Windows
// are looked up as direct children of the game scene by tag, and a helper that taps a window also
// runs the frames the window needs to react.
class InLevelTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The game's own windows and reward receiver.
        services.screens = std::make_shared<CandyGameScreens>();
        // Leaving a level builds its next scene through this function, which is why the replay
        // test finds a loading layer in the running scene.
        services.leaveLevelScene = &CandyloadingLayer::scene;
        // The receiver is held by address, so it has to be detached again before this fixture goes
        // away.
        OpJni::setRewardReceiver(&rewards);
        // The windows' layouts: the screens' fixture layouts, under their shipped names.
        for (const char* name :
             {"Win_UI", "Lose_UI", "Reborn_UI", "Paused_UI", "Rate_UI", "Item_UI", "FreeCoins_UI"}) {
            std::ifstream in(std::string(CANDY_FIXTURE_DIR) + "/screens/UI/" + name + ".ExportJson");
            std::stringstream text;
            text << in.rdbuf();
            // Layouts are registered under the bare file name, for example "Win_UI.ExportJson",
            // without the fixture directory they were read from.
            engine::ui::LayoutReader::getInstance()->addLayoutText(std::string(name) + ".ExportJson",
                                                                   text.str());
        }
        CandySimulatedHost::getInstance()->reset();
        // Set after the reset, so that the reset cannot undo it.
        CandySimulatedHost::getInstance()->setExitOnBack(false);
        // The coin checks count from this balance: a revival bought for 10 leaves 40, one earned
        // by video leaves 50. A test that needs another sum overwrites it before opening the
        // level.
        store()->setIntegerForKey("USER_GOLD", 50);
        store()->setBoolForKey("HAVE_RATE", true);  // losses offer the revival window
    }
    void TearDown() override {
        LevelTest::TearDown();
        // `rewards` is a member and dies with the fixture; without this the next test would start
        // with a receiver pointing at a destroyed object.
        OpJni::setRewardReceiver(nullptr);
    }
    CandyHostRewards rewards;
    engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    template <class T>
    T* window(int tag) {
        // Gives null both when no child has the tag and when the child is of another type. It
        // finds a single child, so duplicates have to be looked for with windowsTagged.
        return dynamic_cast<T*>(game->getChildByTag(tag));
    }
    int windowsTagged(int tag) const {
        int n = 0;
        for (engine::Node* c : game->getChildren()) n += c->getTag() == tag;
        return n;
    }
    // Taps the centre of a named widget and runs 14 frames, so callers can check the outcome at
    // once. The window must not be null. A missing widget ends this helper but not the test that
    // called it, since the assertion returns from the helper alone.
    void tapWidget(CandyUIWindow* w, const char* name) {
        engine::ui::Widget* widget = w->getWidget(name);
        ASSERT_NE(widget, nullptr) << name;
        touch(0, widget->getWorldPosition());
        touch(2, widget->getWorldPosition());
        frames(14);
    }
    // The top bar's pause button, found by name in the level layer's tree.
    static engine::ui::Widget* findWidget(engine::Node* n, const std::string& name) {
        // Depth first, a node before its children, so the first match on the way down wins; null
        // when the tree has none.
        if (auto* w = dynamic_cast<engine::ui::Widget*>(n); w && w->getName() == name) return w;
        for (engine::Node* c : n->getChildren()) {
            if (engine::ui::Widget* w = findWidget(c, name)) return w;
        }
        return nullptr;
    }
    // Unlike tapWidget this runs no frames of its own, which lets a test choose how far apart two
    // taps fall.
    void tapPauseButton() {
        engine::ui::Widget* pause = findWidget(layer, "btn_paused");
        ASSERT_NE(pause, nullptr);
        touch(0, pause->getWorldPosition());
        touch(2, pause->getWorldPosition());
    }
    // Spends the last move and waits for the level to report its end, giving up after 300 frames.
    // `ended` must be false on entry: left true from an earlier loss, it would skip the wait, so
    // tests clear it before losing a second time. The first loss opens the revival offer, a loss
    // after a revival the lose screen.
    void loseByMoves() {
        layer->setMovesLeft(1);
        layer->GameMove();
        for (int i = 0; i < 300 && !ended; ++i) frames(1);
        frames(10);  // the window's "Add"
    }
};

// The back key closes the window on top by its way out, and pauses a level with none: pause and
// resume, decline the revival, leave the lose screen for the map.
TEST_F(InLevelTest, BackKeyClosesTheTopWindowElsePauses) {
    open(3, quietBoard());
    skipIntro();
    // Queues one press and then runs n frames; a small n makes the next press arrive while the
    // window is still busy with this one.
    auto back = [this](int n) {
        engine::Director::getInstance()->queueBackKey();
        frames(n);
    };
    back(10);
    CandysuspendLayer* pause = window<CandysuspendLayer>(CandysuspendLayer::kTag);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(layer->isPaused());
    // Presses while the window is busy are ignored, as a finger's: one window, closed once.
    back(1);
    back(30);
    // Had the second press counted as a new one, it would have opened another pause window on the
    // resumed level, and this count would be 1.
    EXPECT_EQ(windowsTagged(CandysuspendLayer::kTag), 0);
    EXPECT_FALSE(layer->isPaused());
    EXPECT_FALSE(game->isPaused());
    // A second full round shows that the ignored press left nothing behind that blocks pausing.
    back(10);
    EXPECT_EQ(windowsTagged(CandysuspendLayer::kTag), 1);
    back(30);
    EXPECT_EQ(windowsTagged(CandysuspendLayer::kTag), 0);

    loseByMoves();
    ASSERT_NE(window<CandyResurrection>(CandyResurrection::kTag), nullptr);
    // The 40 frames cover both steps: the offer goes away and the lose screen takes its place.
    back(40);
    EXPECT_EQ(window<CandyResurrection>(CandyResurrection::kTag), nullptr);
    CandyLoseLayer* lose = window<CandyLoseLayer>(CandyLoseLayer::kTag);
    ASSERT_NE(lose, nullptr);
    // Gives the lose screen time to finish opening, as a busy window ignores the key.
    seconds(1.0f);
    back(60);
    engine::Scene* next = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(next, nullptr);
    bool inLevel = false;
    // Looks for the type of the children and not for the old `game` pointer, which may no longer
    // be valid once the scene has been replaced.
    for (engine::Node* c : next->getChildren()) inLevel = inLevel || dynamic_cast<CandyGameScene*>(c);
    EXPECT_FALSE(inLevel) << "the back key on the lose screen stayed in the level";
}

TEST_F(InLevelTest, OneWindowAtATimeThePauseButtonWaitsWhileAnyIsOpen) {
    open(3, quietBoard());
    skipIntro();
    // Two taps 0.3 s apart: one pause window, and one resume brings the level back.
    tapPauseButton();
    seconds(0.3f);
    tapPauseButton();
    frames(10);
    // Counts the windows because a lookup by tag would also succeed with two of them stacked.
    EXPECT_EQ(windowsTagged(CandysuspendLayer::kTag), 1);
    tapWidget(window<CandysuspendLayer>(CandysuspendLayer::kTag), "btn_resume");
    EXPECT_EQ(windowsTagged(CandysuspendLayer::kTag), 0);
    EXPECT_FALSE(layer->isPaused());

    // A tap on pause while the revival offer is open hides no pause window behind it, and the
    // bought revival brings the level back running.
    loseByMoves();
    CandyResurrection* revival = window<CandyResurrection>(CandyResurrection::kTag);
    ASSERT_NE(revival, nullptr);
    tapPauseButton();
    frames(10);
    EXPECT_EQ(windowsTagged(CandysuspendLayer::kTag), 0);
    tapWidget(revival, "reborn_btn_buy");
    // The stored count is the number of revivals taken, so a purchase handled twice would show as
    // 2.
    EXPECT_EQ(store()->getIntegerForKey("GAME_RESURRECTION", 0), 1);  // one revival, one step
    EXPECT_EQ(windowsTagged(CandysuspendLayer::kTag), 0);
    EXPECT_FALSE(layer->isPaused());
    EXPECT_EQ(layer->getAttemptState(), CandyGameLayer::AttemptState::Playing);
}

TEST_F(InLevelTest, ADeclinedRevivalLeavesTheAttemptLost) {
    open(4, quietBoard());
    skipIntro();
    loseByMoves();
    CandyResurrection* revival = window<CandyResurrection>(CandyResurrection::kTag);
    ASSERT_NE(revival, nullptr);
    EXPECT_EQ(layer->getAttemptState(), CandyGameLayer::AttemptState::OfferedRevival);
    tapWidget(revival, "btn_close");
    frames(30);  // the offer's "Remove", then the lose screen
    ASSERT_NE(window<CandyLoseLayer>(CandyLoseLayer::kTag), nullptr);
    // The state stays at the offer while the player is choosing and becomes final with the
    // refusal.
    EXPECT_EQ(layer->getAttemptState(), CandyGameLayer::AttemptState::Lost);
    EXPECT_STREQ(CandyGameLayer::attemptStateName(layer->getAttemptState()), "lost");
}

TEST_F(InLevelTest, ARevivalBoughtWithCoinsGivesThreeMovesAndTheNextLossShowsTheLoseScreen) {
    open(4, quietBoard());
    skipIntro();
    loseByMoves();
    CandyResurrection* revival = window<CandyResurrection>(CandyResurrection::kTag);
    ASSERT_NE(revival, nullptr);
    EXPECT_EQ(revival->getZOrder(), CandyResurrection::kZOrder);
    tapWidget(revival, "reborn_btn_buy");
    EXPECT_EQ(store()->getIntegerForKey("USER_GOLD", 0), 40);
    // The losing move had used up the last one, so these three come from the revival alone.
    EXPECT_EQ(layer->getMovesLeft(), 3);
    EXPECT_FALSE(layer->isPaused());
    EXPECT_EQ(window<CandyResurrection>(CandyResurrection::kTag), nullptr);

    // Without this the wait in loseByMoves would end before its first frame.
    ended = false;
    loseByMoves();
    // One revival is offered per attempt, so the second loss goes straight to the lose screen.
    EXPECT_EQ(window<CandyResurrection>(CandyResurrection::kTag), nullptr);
    CandyLoseLayer* lose = window<CandyLoseLayer>(CandyLoseLayer::kTag);
    ASSERT_NE(lose, nullptr);
    // Replay goes through the loading screen.
    tapWidget(lose, "btn_restart");
    engine::Scene* next = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(next, nullptr);
    bool loading = false;
    for (engine::Node* c : next->getChildren()) loading = loading || dynamic_cast<CandyloadingLayer*>(c);
    EXPECT_TRUE(loading);
}

TEST_F(InLevelTest, ASimulatedVideoRevivesWithoutCoins) {
    CandySimulatedHost::getInstance()->setRewardDelay(0.5f);
    BoardPicture f = quietBoard();
    f.objective.levelType = LEVEL_TIME;
    f.objective.condition = 1;
    open(5, f);
    skipIntro();
    // The clock of a time level waits for the first move; without one the second would never run
    // out.
    layer->GameMove();
    for (int i = 0; i < 300 && !ended; ++i) frames(1);
    frames(10);
    CandyResurrection* revival = window<CandyResurrection>(CandyResurrection::kTag);
    ASSERT_NE(revival, nullptr);
    EXPECT_TRUE(revival->getWidget("reborn_time")->isVisible());
    tapWidget(revival, "btn_free");
    // Half a second for the simulated video to pay out, then one more for the window to close.
    seconds(0.5f + 1.0f);
    EXPECT_EQ(window<CandyResurrection>(CandyResurrection::kTag), nullptr);
    // A time level is given seconds where a level of moves is given moves.
    EXPECT_EQ(layer->getSecondsLeft(), 5);
    EXPECT_EQ(store()->getIntegerForKey("USER_GOLD", 0), 50);
}

TEST_F(InLevelTest, AWonLevelShowsItsScoreAndNextGoesOn) {
    BoardPicture f = quietBoard();
    f.objective.condition = 1;
    f.objective.score = 100;
    writeLevel(1, f);  // "next" only moves on to levels that exist
    writeLevel(3, f);
    open(2, f);
    skipIntro();
    // Uses up the level's single move. The piece below then scores 150 against a target of 100
    // before another frame runs, so the check finds the limit and the objective reached together,
    // and the win takes precedence.
    layer->GameMove();
    CanyGameObj* piece = board->pieceAt(0, 0);
    piece->setScore(150);
    game->RemoveObj(piece);
    // The cap is far higher than for a loss because a won level goes through its bonus phase
    // before it ends.
    for (int i = 0; i < 1800 && !ended; ++i) frames(1);
    ASSERT_TRUE(won);
    frames(10);
    CandyWinLayer* win = window<CandyWinLayer>(CandyWinLayer::kTag);
    ASSERT_NE(win, nullptr);
    auto* score = dynamic_cast<engine::ui::Widget*>(win->getWidget("score"));
    ASSERT_NE(score, nullptr);
    seconds(1.2f);
    tapWidget(win, "btn_next");
    EXPECT_EQ(CandyUserData::sharedUserData()->currentLevel, 3);
}

TEST_F(InLevelTest, AnEmptyToolIsBoughtFromThePropsBar) {
    // Both values are stored before the level opens: no hammer in stock, and exactly the price of
    // one.
    store()->setIntegerForKey("PRO_1_CONT", 0);
    store()->setIntegerForKey("USER_GOLD", 30);
    open(3, quietBoard());
    skipIntro();
    CandyPropsSprite* hammer = nullptr;
    for (engine::Node* n : board->getPropsBar()->getChildren()) {
        auto* b = dynamic_cast<CandyPropsSprite*>(n);
        // Picks the button by its tool type, so the order of the bar does not matter.
        if (b && b->getPropsSpriteType() == TOOL_HAMMER) hammer = b;
    }
    ASSERT_NE(hammer, nullptr);
    // The board's hit rectangle of a tool button.
    engine::Node* bar = board->getPropsBar();
    const float w = hammer->getContentSize().width * hammer->getScale();
    const float h = hammer->getContentSize().height * hammer->getScale() + 50;
    const float left = bar->getPositionX() - bar->getContentSize().width / 2 + hammer->getPositionX() - w / 2;
    // The w / 2 terms cancel, leaving the bar's left edge plus the button's own x. Vertically the
    // rectangle starts 30 above the button's position and is 50 taller than the button: one 100
    // high is hit at y + 30 + 75, or y + 105.
    const engine::Vec2 p(left + w / 2, hammer->getPositionY() + 30 + h / 2);
    touch(0, p);
    touch(2, p);
    frames(10);
    CandyBuyToolLayer* shop = window<CandyBuyToolLayer>(CandyBuyToolLayer::kTag);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getKind(), 1);
    EXPECT_TRUE(layer->isPaused());
    tapWidget(shop, "reborn_btn_buy");
    // The default of -1 keeps a missing key from passing as an empty purse.
    EXPECT_EQ(store()->getIntegerForKey("USER_GOLD", -1), 0);
    EXPECT_EQ(store()->getIntegerForKey("PRO_1_CONT", 0), 1);
    EXPECT_EQ(window<CandyBuyToolLayer>(CandyBuyToolLayer::kTag), nullptr);
    EXPECT_FALSE(layer->isPaused());
}

}  // namespace

TEST_F(InLevelTest, TheLoseScreenShowsTheScoreAndWhatTheObjectiveStillNeeded) {
    BoardPicture f = quietBoard();
    f.objective.condition = 1;
    f.objective.score = 2500;
    open(4, f);
    skipIntro();
    CanyGameObj* piece = board->pieceAt(0, 0);
    piece->setScore(60);
    // These 60 points are kept through the revival below, so the final summary still counts them.
    game->RemoveObj(piece);
    loseByMoves();
    // The first loss offers a revival; taking it is what makes the next loss show the lose screen.
    tapWidget(window<CandyResurrection>(CandyResurrection::kTag), "reborn_btn_buy");
    ended = false;
    loseByMoves();
    CandyLoseLayer* lose = window<CandyLoseLayer>(CandyLoseLayer::kTag);
    ASSERT_NE(lose, nullptr);
    engine::ui::Widget* panel = lose->getWidget("lose_panel");
    ASSERT_NE(panel, nullptr);
    auto* line = dynamic_cast<engine::LabelTTF*>(panel->getChildByTag(CandyLoseLayer::kSummaryTag));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getString(), "Score 60 of 2500: 2440 to go");
    // 60 of 2500 is not "so close": the window says what ran out instead.
    auto* head = dynamic_cast<engine::LabelTTF*>(panel->getChildByTag(CandyLoseLayer::kHeadlineTag));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getString(), "Out of moves!");
    // The layout's own text gives way to the headline label checked above.
    EXPECT_FALSE(lose->getWidget("lose_text")->isVisible());
}
