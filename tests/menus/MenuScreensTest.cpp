// The main menu, the level map and the loading screen, driven through the fixed step and real
// touches. Pictures come from the built asset tree; the two layouts are small fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TouchGroup.h"
#include "level/CandyGameScene.h"
#include "profile/CandyUserData.h"
#include "shell/CandyLevelMenu.h"
#include "shell/CandySelevtLevelScene.h"
#include "shell/CandyloadingLayer.h"
#include "shell/CandymajorScene.h"

using namespace engine;

namespace {
// SetUp registers this text under the name Level_UI.ExportJson, so the map screen finds its
// widgets here by name. The positions lie on a 720 by 1280 root, the same space the taps are given
// in.
const char* kLevelLayout =
    R"({"root": {"type": "Panel", "name": "root", "width": 720, "height": 1280, "children": [
  {"type": "Button", "name": "btn_back", "x": 80, "y": 1200, "width": 100, "height": 80},
  {"type": "Button", "name": "btn_FreeCoins", "x": 600, "y": 1200, "width": 100, "height": 80},
  {"type": "Button", "name": "btn_coins", "x": 400, "y": 1200, "width": 100, "height": 80},
  {"type": "Button", "name": "btn_add", "x": 460, "y": 1200, "width": 40, "height": 40},
  {"type": "LabelAtlas", "name": "AtlasLabel_coins", "x": 300, "y": 1200, "text": "0",
   "charMap": "UI/Candyfont/level_win_score.png", "itemWidth": 44, "itemHeight": 65, "startChar": "0"}]}})";
// The main menu tests tap (360, 500) and (200, 200) as plain numbers, which are the x and y of
// btn_play and CheckBox_sound here. Move a widget and its tap must move too.
const char* kMainLayout =
    R"({"root": {"type": "Panel", "name": "root", "width": 720, "height": 1280, "children": [
  {"type": "Button", "name": "btn_play", "x": 360, "y": 500, "width": 200, "height": 100},
  {"type": "CheckBox", "name": "CheckBox_sound", "x": 200, "y": 200, "width": 100, "height": 100}]},
  "animations": [{"name": "on", "frames": 10, "tracks": []}]})";

// The screens talk to each other through singletons and static flags, which outlive a test. This
// fixture puts them back to a known state, so no test depends on the one before it.
class MenuScreensTest : public ::testing::Test {
protected:
    // Tests also call this by hand to start again from a fresh profile in the middle of a test, so
    // it may run several times on one fixture object. It overwrites the CandyConfigData flags, so
    // a test that needs other values sets them after it.
    void SetUp() override {
        Director::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Within one process the name stays the same for each test, so the folder is
        // removed before use.
        profile = std::string(::testing::TempDir()) + "candy-menus-" + std::to_string(::getpid());
        std::system(("rm -rf '" + profile + "'").c_str());
        FileUtils::getInstance()->setWritablePath(profile);
        UserDefault::destroyInstance();
        CandyUserData::destroyInstance();
        ui::LayoutReader::getInstance()->addLayoutText("Level_UI.ExportJson", kLevelLayout);
        ui::LayoutReader::getInstance()->addLayoutText("Main_UI.ExportJson", kMainLayout);
        CandyConfigData::isShowGameOrLevel = true;
        CandyConfigData::isShowGiftLayer = false;
        // What the main menu loads before the map opens a gift box or a level.
        CandyGridData::SharedGridData()->initData();
        CandyGameObjData::SharedGameObjData()->initData();
        CandyGameSubjoinData::SharedGameSubjoinData()->initData();
        ActionData::SharedActionData()->initData();
    }
    // A test that calls this itself gets it once more from gtest at the end, so a second run must
    // do no harm. rm -rf accepts a folder that is already gone.
    void TearDown() override {
        Director::getInstance()->reset();
        UserDefault::destroyInstance();
        CandyUserData::destroyInstance();
        std::system(("rm -rf '" + profile + "'").c_str());
    }
    // Fills the profile first and builds the scene afterwards, because the lock states and the
    // first scroll offset come from the profile. With unlocked at 0 the stored value is left
    // alone, which gives a new player. Returns null when the scene has no map layer under kTag.
    CandySelevtLevelScene* openMap(int unlocked, int current = 0) {
        if (unlocked > 0) CandyUserData::sharedUserData()->SetUnlockLevel(unlocked);
        CandyUserData::sharedUserData()->currentLevel = current;
        Scene* s = CandySelevtLevelScene::scene();
        Director::getInstance()->runWithScene(s);
        return dynamic_cast<CandySelevtLevelScene*>(s->getChildByTag(CandySelevtLevelScene::kTag));
    }
    // Searches the scroll view's inner container, as the level buttons are among its children.
    // Null means the map has no button for that level, and one test relies on this to show that
    // level 6 is absent.
    CandyLevelMenu* button(CandySelevtLevelScene* map, int level) {
        for (Node* n : map->getScrollView()->getInnerContainer()->getChildren())
            if (auto* b = dynamic_cast<CandyLevelMenu*>(n); b && b->getLevel() == level) return b;
        return nullptr;
    }
    // Began gets a step of its own; Moved and Ended share the second one. Equal points make a
    // clean tap, while a distant end makes a drag. Callers that expect a new scene usually step
    // once more before they look.
    void tap(const Vec2& at, const Vec2& end) {
        Director* d = Director::getInstance();
        d->queueTouch(TouchPhase::Began, at);
        d->step();
        d->queueTouch(TouchPhase::Moved, end);
        d->queueTouch(TouchPhase::Ended, end);
        d->step();
    }
    // Looks only at the direct children of the running scene, which is where the loading layer is
    // expected. A scene must already be running.
    bool runningHasLoading() {
        Scene* s = Director::getInstance()->getRunningScene();
        for (Node* n : s->getChildren())
            if (dynamic_cast<CandyloadingLayer*>(n)) return true;
        return false;
    }
    // Whether a scene is a level's game scene.
    static bool isGame(Scene* s) { return CandyGameScene::of(s) != nullptr; }
    std::string profile;
};
}  // namespace

// Offsets are zero or negative: zero shows the bottom of the map, and a more negative value shows
// rows nearer the top. They are whole multiples of 220, which a float holds exactly, so plain
// equality is enough.
TEST_F(MenuScreensTest, InitialScrollOffsets) {
    struct Case {
        int M, U, current;
        float offset;
    };
    const Case cases[] = {
        {99, 0, 0, (3 - 32) * 220.0f},    // a new player sees the top: the whole height less the window
        {99, 50, 0, (1 - 16) * 220.0f},   // F = 50, b = 1, D = 49
        {99, 50, 40, (1 - 18) * 220.0f},  // back from level 40: F = 42
        {99, 95, 0, 0},                   // D = 4: the bottom of the map
        {99, 3, 0, (2 - 31) * 220.0f},    // b = 2 between the two ends
    };
    for (const Case& c : cases)
        EXPECT_EQ(CandySelevtLevelScene::initialOffsetY(c.M, c.U, c.current), c.offset)
            << "M=" << c.M << " U=" << c.U << " current=" << c.current;
    // A new player's offset is exactly the container height less the window's 880.
    EXPECT_EQ(-CandySelevtLevelScene::initialOffsetY(99, 0, 0), 99 * 220 / 3 - 880);
}

// Nothing is unlocked in the stored profile, yet level 1 must be open, since the level after the
// last unlocked one can be played too.
TEST_F(MenuScreensTest, MapUnlocksUpToTheNextLevelAndLaysOutRowsOfThree) {
    CandySelevtLevelScene* map = openMap(0);
    ASSERT_NE(map, nullptr);
    // The count comes from the asset tree, so the expected positions are worked out from it. (M +
    // 2) / 3 rounds up to full rows: 20 levels need 7 rows, a height of 1540.
    const int M = CandyLevelData::availableLevelCount();
    EXPECT_TRUE(button(map, 1)->isUnlocked());
    EXPECT_FALSE(button(map, 2)->isUnlocked());
    // A new player sees the top of the map.
    EXPECT_EQ(map->getScrollView()->getContentOffset().y, -((M + 2) / 3 * 220 - 880.0f));
    Vec2 first = button(map, 1)->getPosition(), fourth = button(map, 4)->getPosition();
    // A button's y is the middle of its row, 110 below the row's top edge. With 5 levels there are
    // 2 rows, 440 high, so level 1 sits at 330 and level 4 at 110.
    EXPECT_EQ(first.y, (M + 2) / 3 * 220 - 110);  // the top row, whatever the level count
    EXPECT_EQ(fourth.y, first.y - 220);
    EXPECT_EQ(button(map, 3)->getPosition().y, first.y) << "1 2 3 share the top row";
    EXPECT_EQ(fourth.x, first.x);
    EXPECT_LT(first.x, button(map, 2)->getPosition().x);
}

TEST_F(MenuScreensTest, TheMapEndsAtTheLastLevelThatShips) {
    // The screens fixture promises 20 levels and ships 5: only those get a button, and a
    // missing level sent to the loading screen lands on the map, never on an empty or stale board.
    FileUtils::getInstance()->setAssetRoot(std::string(CANDY_FIXTURE_DIR) + "/screens");
    // The config singleton may still hold values from the previous asset root. Dropping it makes
    // the next use read max_level from the fixture tree.
    CandyConfigData::destroyInstance();
    ASSERT_EQ(CandyConfigData::SharedConfigData()->getValueByKey("max_level"), "20");
    EXPECT_EQ(CandyLevelData::availableLevelCount(), 5);
    EXPECT_FALSE(CandyLevelData::isPlayable(6));
    // The stored unlock level of 10 lies beyond the 5 levels present, so the limit of 5 checked
    // below has to come from the levels and not from the profile.
    CandySelevtLevelScene* map = openMap(10);
    ASSERT_NE(map, nullptr);
    EXPECT_NE(button(map, 5), nullptr);
    EXPECT_EQ(button(map, 6), nullptr);
    EXPECT_TRUE(button(map, 5)->isUnlocked());
    EXPECT_EQ(CandyUserData::sharedUserData()->getMaxLevel(), 5);
    // Level 5 gets the same two flags below and reaches its game scene, so it is the level's
    // absence alone that sends 6 to the map.
    Scene* next = CandyloadingLayer::nextScene(6, true, false);
    EXPECT_FALSE(isGame(next));
    EXPECT_NE(next->getChildByTag(CandySelevtLevelScene::kTag), nullptr);
    EXPECT_TRUE(isGame(CandyloadingLayer::nextScene(5, true, false)));
    // Drops the fixture's config again, so that its promise of 20 levels does not reach the next
    // test.
    CandyConfigData::destroyInstance();
}

TEST_F(MenuScreensTest, TapsOpenLevelsButDragsAndHiddenButtonsDoNot) {
    CandySelevtLevelScene* map = openMap(10);
    CandyLevelMenu* five = button(map, 5);
    ASSERT_GT(five->getContentSize().height, 0) << "level button picture missing from the asset tree";
    Vec2 at = five->convertToWorldSpace(Vec2());
    tap(at, at + Vec2(0, 25));  // a drag of the map
    // Gives a scene change asked for during the touch a step to show itself. Without it the check
    // below could pass too early.
    Director::getInstance()->step();
    EXPECT_FALSE(runningHasLoading());
    // The drag scrolled the map; start again from a fresh one.
    TearDown();
    // The map and button pointers belong to the scene of the first half, so both are fetched again
    // once the new map is open.
    SetUp();
    map = openMap(10);
    five = button(map, 5);
    at = five->convertToWorldSpace(Vec2());
    // The finger moves about 7 units here and still counts as a tap, while the 25 units above
    // count as a drag. The limit must lie between the two.
    tap(at, at + Vec2(5, -5));  // a jittery tap
    Director::getInstance()->step();
    EXPECT_TRUE(runningHasLoading()) << "level 5 goes straight to the loading screen";
    EXPECT_EQ(CandyUserData::sharedUserData()->currentLevel, 5);
    EXPECT_TRUE(CandyConfigData::isShowGameOrLevel);
}

TEST_F(MenuScreensTest, LevelSixOpensTheGiftBoxAndHiddenButtonsIgnoreTaps) {
    CandySelevtLevelScene* map = openMap(10);
    CandyLevelMenu* six = button(map, 6);
    // Scroll so level 6's centre sits just beyond the window's top edge by more than hh.
    float hh = six->getContentSize().height / 2 - 20;
    ui::ScrollView* view = map->getScrollView();
    // The offset plus the button's own y gives its place in the window, so six's position cancels
    // out and its centre lands hh + 4 past the top edge. For a picture 100 high hh is 30: a centre
    // 34 past the edge is ignored, while one 26 past it, as in the second try, responds.
    view->setContentOffset(Vec2(0, CandySelevtLevelScene::kWindowHeight + hh + 4 - six->getPositionY()));
    Vec2 at = six->convertToWorldSpace(Vec2());
    tap(at, at);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildByTag(CandySelevtLevelScene::kGiftBoxTag),
              nullptr);
    view->setContentOffset(Vec2(0, CandySelevtLevelScene::kWindowHeight + hh - 4 - six->getPositionY()));
    // Scrolling moved the button on screen, so its world point is worked out again.
    at = six->convertToWorldSpace(Vec2());
    tap(at, at);
    EXPECT_NE(Director::getInstance()->getRunningScene()->getChildByTag(CandySelevtLevelScene::kGiftBoxTag),
              nullptr);
    // Unlike level 5, level 6 stops at the gift box and must not start loading by the same tap.
    EXPECT_FALSE(runningHasLoading());
}

TEST_F(MenuScreensTest, LoadingContinuesByLevelAndFlags) {
    struct Case {
        const char* what;
        int level;
        bool gameOrLevel, gift;
        bool toGame;
    };
    // The game follows when gameOrLevel is set, or when a retry sets gift for a low level such as
    // 3. A retry of 8 goes to the map, which then opens the gift box. With both flags off the map
    // opens alone, whatever the level.
    const Case cases[] = {
        {"a level button", 4, true, false, true},       {"retry of 3", 3, false, true, true},
        {"retry of 8", 8, false, true, false},          {"menu from level 8", 8, false, false, false},
        {"the gift box's start", 8, true, false, true}, {"menu from level 2", 2, false, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        CandyUserData::sharedUserData()->currentLevel = c.level;
        CandyConfigData::isShowGameOrLevel = c.gameOrLevel;
        CandyConfigData::isShowGiftLayer = c.gift;
        Scene* s = Scene::create();
        s->addChild(CandyloadingLayer::create());
        Director::getInstance()->runWithScene(s);
        Director* d = Director::getInstance();
        // At 60 steps a second 1.5 s is 90 steps, so the layer must still be there after 89 and
        // gone after one more.
        for (int i = 0; i < 89; ++i) d->step();
        EXPECT_TRUE(runningHasLoading()) << c.what << ": still loading before 1.5 s";
        d->step();
        Scene* next = d->getRunningScene();
        EXPECT_EQ(isGame(next), c.toGame) << c.what;
        if (!c.toGame) {
            EXPECT_NE(next->getChildByTag(CandySelevtLevelScene::kTag), nullptr) << c.what;
            // 0.2 s is 12 steps, and the thirteenth leaves room for the box to appear. The check
            // also covers the case without the gift flag, where no box may open.
            for (int i = 0; i < 13; ++i) d->step();
            EXPECT_EQ(next->getChildByTag(CandySelevtLevelScene::kGiftBoxTag) != nullptr, c.gift)
                << c.what << ": the map opens the gift box 0.2 s later when asked";
        }
        TearDown();
    }
}

TEST_F(MenuScreensTest, LoadingSwallowsEveryTouch) {
    // Counts touches and claims each one. If the loading layer let a touch through, the count
    // would rise above 0.
    struct Below : Layer {
        int touches = 0;
        bool ccTouchBegan(Touch*) override {
            ++touches;
            return true;
        }
    };
    Scene* s = Scene::create();
    // There is no create() for this local type, so autorelease() hands over the reference from
    // new, and the scene keeps the layer alive once it is added.
    auto* below = new Below();
    below->autorelease();
    // Without this the layer would get no touches at all, and the count of 0 would prove nothing.
    below->setTouchEnabled(true);
    s->addChild(below);
    s->addChild(CandyloadingLayer::create());
    Director::getInstance()->runWithScene(s);
    tap(Vec2(360, 640), Vec2(360, 640));
    EXPECT_EQ(below->touches, 0);
}

TEST_F(MenuScreensTest, MainMenuPlayLeadsToTheMap) {
    Director::getInstance()->runWithScene(CandymajorScene::scene(1));
    tap(Vec2(360, 500), Vec2(360, 500));
    Director::getInstance()->step();
    Scene* s = Director::getInstance()->getRunningScene();
    EXPECT_NE(s->getChildByTag(CandySelevtLevelScene::kTag), nullptr);
    // A fresh profile starts currentLevel at 1, so 0 shows that it was set on the way to the map,
    // which then does not scroll as if the player came back from a level.
    EXPECT_EQ(CandyUserData::sharedUserData()->currentLevel, 0);
}

TEST_F(MenuScreensTest, ASoundSwitchTappedTwiceInItsBusyTimeShowsTheSetting) {
    Director::getInstance()->runWithScene(CandymajorScene::scene(1));
    CandyUserData* user = CandyUserData::sharedUserData();
    // The sound must start on, as the checks at the end expect exactly one change to off.
    ASSERT_TRUE(user->GetIsSoundOn());
    Scene* s = Director::getInstance()->getRunningScene();
    ui::CheckBox* sw = nullptr;
    for (Node* n : s->getChildren())
        if (auto* m = dynamic_cast<CandymajorScene*>(n))
            sw = dynamic_cast<ui::CheckBox*>(m->getTouchGroup()->getWidgetByName("CheckBox_sound"));
    ASSERT_NE(sw, nullptr);
    tap(Vec2(200, 200), Vec2(200, 200));
    tap(Vec2(200, 200), Vec2(200, 200));  // within the 0.2 s the first one keeps it busy
    // A full second, well past the busy time, so that a late correction of the switch has happened
    // before it is read.
    for (int i = 0; i < 60; ++i) Director::getInstance()->step();
    EXPECT_FALSE(user->GetIsSoundOn());
    // Selected means sound off, hence the negation. The second tap must leave neither the setting
    // nor the box out of step with the other.
    EXPECT_EQ(sw->isSelected(), !user->GetIsSoundOn()) << "the switch shows the setting";
}
