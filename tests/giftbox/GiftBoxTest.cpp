// The pre-level gift box: opening, drawing again, the gift order it leaves, and where it leads.
#include <map>

#include "MatchTestSupport.h"
#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "host/CandySimulatedHost.h"
#include "level/CandylibaoLayer.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "shell/CandyloadingLayer.h"

namespace {
// Holds just the widgets the tests need. The panel is anchored at its middle, so its y of 700 is
// the height expected of the box and the gift. The open and start buttons share one position and
// are told apart by which is visible and enabled.
const char* kLayout =
    R"({"root": {"type": "Panel", "name": "play_root", "width": 720, "height": 1280, "children": [
    {"type": "Panel", "name": "play_panel", "x": 360, "y": 700, "width": 600, "height": 600,
     "anchorX": 0.5, "anchorY": 0.5},
    {"type": "Button", "name": "btn_ADplay", "x": 360, "y": 300, "width": 200, "height": 80},
    {"type": "Button", "name": "get_it", "x": 360, "y": 300, "width": 200, "height": 80},
    {"type": "Button", "name": "btn_close", "x": 650, "y": 1000, "width": 60, "height": 60},
    {"type": "LabelAtlas", "name": "AtlasLabel_23", "x": 360, "y": 1100, "text": "0",
     "charMap": "UI/Candyfont/playing_level.png", "itemWidth": 44, "itemHeight": 65, "startChar": "0"}]}})";

// The movement names are the ones the box is given to play; their bone tracks are empty, so no
// pictures are needed.
const char* kSkeleton = R"({"version": 1, "armatures": [{"name": "fx_libaohe1",
    "bounds": {"x": -100, "y": -100, "width": 200, "height": 200},
    "bones": [{"name": "box", "z": 0}],
    "movements": [{"name": "fx_libaohe1_Static", "frames": 30, "loop": true, "bones": {}},
                  {"name": "fx_libaohe1_Lizi", "frames": 10, "loop": false, "bones": {}},
                  {"name": "fx_libaohe1_Shuaxin", "frames": 30, "loop": true, "bones": {}}]}]})";
}  // namespace

// Opens the gift box over a small level with a fixture layout and skeleton in place of the shipped
// ones. Tests act through taps and read the outcome from the box's children, the shared gift order
// in CandyConfigData and the calls recorded by the simulated host.
class GiftBoxTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        // Purged first, so that a layout cached under the same name can't take the place of the
        // fixture.
        engine::ui::LayoutReader::getInstance()->purge();
        ASSERT_TRUE(engine::ui::LayoutReader::getInstance()->addLayoutText("Play_UI.ExportJson", kLayout));
        ASSERT_TRUE(
            engine::ArmatureDataManager::getInstance()->addArmatureText(kSkeleton, "gift box fixture"));
        CandySimulatedHost::getInstance()->reset();
        // These flags are static and outlast a test. The two below start opposite to what opening
        // must leave, so the expectations show that opening set them.
        CandylibaoLayer::Can_click_refresh = true;
        CandyConfigData::isShowGiftLayer = true;
        CandyConfigData::isShowGameOrLevel = false;
        level(6, {{"A", 5}, {"B", 5}, {"C", 5}});
    }
    // Writes a 3 x 3 level file and makes it current. The board is the same each time; tests vary
    // the spawn list, from which the gift's colour is drawn.
    void level(int number, std::vector<std::pair<std::string, int>> spawn) {
        BoardPicture l = matchPicture({"A B C", "B C A", "C A B"});
        l.spawn = std::move(spawn);
        writeLevel(number, l);
        CandyUserData::sharedUserData()->currentLevel = number;
    }
    // What the level map does.
    CandylibaoLayer* open() {
        CandylibaoLayer* box = CandylibaoLayer::createForCurrentLevel(&CandyloadingLayer::scene);
        if (box) scene->addChild(box, CandylibaoLayer::kZOrder, CandylibaoLayer::kTag);
        frames(1);
        return box;
    }
    // Taps the screen where the widget stands, not its handler. A missing widget ends only this
    // helper; the calling test goes on.
    void press(CandylibaoLayer* box, const char* widget) {
        engine::ui::Widget* w = box->getWidget(widget);
        ASSERT_NE(w, nullptr) << widget;
        fixture::tap(w->getWorldPosition());
    }
    // Each draw asks the host once, so this count tells how many gifts were drawn since the calls
    // were last cleared.
    int giftAds() const {
        int n = 0;
        for (const std::string& c : CandySimulatedHost::getInstance()->getCalls())
            n += c.find("getGiftAd") == 0;
        return n;
    }
    // Null when there is no gift yet, or when the tagged child is of another type.
    CanyGameObj* preview(CandylibaoLayer* box) {
        return dynamic_cast<CanyGameObj*>(box->getChildByTag(CandylibaoLayer::kPreviewTag));
    }
    // The loading screen queued to replace the running scene, if any.
    CandyloadingLayer* loadingNext() {
        // With nothing queued the running scene is looked at, since the switch may already have
        // happened. The loading layer is recognised only as the scene's first child.
        engine::Scene* next = engine::Director::getInstance()->getNextScene();
        if (!next) next = engine::Director::getInstance()->getRunningScene();
        if (!next || next->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<CandyloadingLayer*>(next->getChildren()[0]);
    }
};

// Both ways of opening must end alike: the box gone, one gift drawn, and the open button replaced
// by the start button.
TEST_F(GiftBoxTest, OpeningByTheBoxOrTheButtonDrawsOneGift) {
    // Straight from the level map of a fresh run: the box reads the tables the level file needs.
    CandyGameObjData::destroyInstance();
    ActionData::destroyInstance();
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "open button" : "box");
        CandylibaoLayer* box = open();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(CandyConfigData::isShowGiftLayer);
        EXPECT_TRUE(CandyConfigData::isShowGameOrLevel);
        ASSERT_NE(box->getBoxNode(), nullptr);
        EXPECT_FLOAT_EQ(box->getBoxY(), 700);
        EXPECT_FALSE(box->getWidget("btn_ADplay")->isVisible());
        // Each way is counted from zero; otherwise the second pass would include the first one's
        // draw.
        CandySimulatedHost::getInstance()->clearCalls();
        // Cleared so that the check after the tap proves the draw set it.
        CandyConfigData::GameCanGift = false;

        if (byButton)
            press(box, "get_it");
        else
            fixture::tap(box->getBoxNode()->getPosition());

        EXPECT_EQ(box->getBoxNode(), nullptr);
        EXPECT_EQ(giftAds(), 1);
        ASSERT_NE(preview(box), nullptr);
        // x is 720 / 3 + 55 = 295, left of the panel's middle at 360; y is the box's height.
        EXPECT_EQ(preview(box)->getPosition(), engine::Vec2(720.0f / 3 + 55, 700));
        EXPECT_FLOAT_EQ(preview(box)->getScale(), 2.0f);
        // Hiding alone is not enough: both buttons stand at (360, 300), so the open button must be
        // disabled as well.
        EXPECT_FALSE(box->getWidget("get_it")->isVisible());
        EXPECT_FALSE(box->getWidget("get_it")->isEnabled());
        EXPECT_TRUE(box->getWidget("btn_ADplay")->isVisible());
        EXPECT_TRUE(box->getWidget("btn_ADplay")->isEnabled());
        EXPECT_TRUE(CandyConfigData::GameCanGift);
        box->closegiftbox();
        frames(1);
        EXPECT_EQ(scene->getChildByTag(CandylibaoLayer::kTag), nullptr);
    }
}

// The first redraw is immediate and starts the wait; a tap 0.4 s later is refused and one at 0.5 s
// is accepted.
TEST_F(GiftBoxTest, TappingTheGiftDrawsAgainOnlyHalfASecondAfterTheLastRedraw) {
    CandylibaoLayer* box = open();
    ASSERT_NE(box, nullptr);
    press(box, "get_it");
    CanyGameObj* first = preview(box);
    ASSERT_NE(first, nullptr);
    // Both points share x = 100, so only the height decides: 120 above the box's y of 700 is
    // inside the band, 140 below it is outside.
    const engine::Vec2 band(100, 820), below(100, 560);

    fixture::tap(below);  // outside the band
    // The same object means that no new gift was drawn.
    EXPECT_EQ(preview(box), first);
    fixture::tap(band);  // right after the first draw of the box: at once
    EXPECT_NE(preview(box), first);
    EXPECT_EQ(giftAds(), 2);
    EXPECT_FALSE(CandylibaoLayer::Can_click_refresh);

    seconds(0.4f);
    CanyGameObj* second = preview(box);
    fixture::tap(band);
    EXPECT_EQ(preview(box), second);
    EXPECT_EQ(giftAds(), 2);

    // Completes the half second: 0.4 + 0.1 = 0.5.
    seconds(0.1f);
    EXPECT_TRUE(CandylibaoLayer::Can_click_refresh);
    fixture::tap(band);
    EXPECT_NE(preview(box), second);
    EXPECT_EQ(giftAds(), 3);
    // Counted over all children, because a lookup by tag returns one match and would hide an old
    // gift left behind.
    int previews = 0;
    for (engine::Node* child : box->getChildren())
        previews += child->getTag() == CandylibaoLayer::kPreviewTag;
    EXPECT_EQ(previews, 1);
}

// Draws many gifts and compares their shares with the table. The level lists B, D and K, but only
// B and D are plain colours.
TEST_F(GiftBoxTest, GiftsFollowTheTableInColoursTheLevelSpawns) {
    level(7, {{"B", 1}, {"D", 0}, {"K", 9}});
    CandylibaoLayer* box = open();
    ASSERT_NE(box, nullptr);
    // A fixed seed repeats the same draws on every run, so the tolerances below can't fail by
    // chance.
    engine::randomSeed(2024);
    struct Kind {
        SkillType special;
        int maxCount;
    };
    // For each gift kind, the special candy its preview must show and the largest count its order
    // may ask for.
    const std::map<int, Kind> kinds = {{GIFT_ROW, {SKILL_H, 3}},
                                       {GIFT_COLUMN, {SKILL_V, 3}},
                                       {GIFT_DIAGONAL, {SKILL_X, 3}},
                                       {GIFT_COLOUR_BALL, {SKILL_HOMOCHROMY, 2}}};
    std::map<int, int> colours, kindCount;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i) {
        // CreateGift() is called directly here, so the previous preview is removed by hand to keep
        // the lookup by tag on the new one.
        box->removeChildByTag(CandylibaoLayer::kPreviewTag);
        box->CreateGift(nullptr);
        const int kind = CandyConfigData::GameGiftSkillType;
        ASSERT_TRUE(kinds.count(kind)) << kind;
        ++colours[CandyConfigData::GameGiftCondType];
        ++kindCount[kind];
        EXPECT_GE(CandyConfigData::GameGiftCount, 1);
        EXPECT_LE(CandyConfigData::GameGiftCount, kinds.at(kind).maxCount);
        CanyGameObj* p = preview(box);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getObjSkillType(), kinds.at(kind).special);
        // A colour ball shows as "N" though the order still names a colour.
        EXPECT_EQ(p->getKey(),
                  kind == GIFT_COLOUR_BALL ? "N" : (CandyConfigData::GameGiftCondType == 1 ? "B" : "D"));
    }
    // Checked before the lookups below, since operator[] would add a missing colour.
    EXPECT_EQ(colours.size(), 2u);
    // Colours 1 (B) and 3 (D) each get 1500 of 3000 draws, give or take 120, although the level
    // lists them with 1 and 0: the spawn numbers don't weight the gift.
    EXPECT_NEAR(colours[1], draws / 2, draws * 0.04);
    EXPECT_NEAR(colours[3], draws / 2, draws * 0.04);
    // Shares out of 35 + 35 + 25 + 4 = 99. A share of 35 is about 1061 of 3000 draws, and 1061 *
    // 99 / 3000 gives 35 again. Entry 0 is a filler, as kinds count from 1.
    const double expected[] = {0, 35, 35, 25, 4};
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(kindCount[k] * 99.0 / draws, expected[k], 2.5) << "kind " << k;
}

// Closing leaves the order in place and starts nothing; only the start button leads on to the
// loading screen.
TEST_F(GiftBoxTest, ClosingKeepsTheGiftOrderAndStartLeadsToTheLoadingScreen) {
    CandylibaoLayer* box = open();
    ASSERT_NE(box, nullptr);
    press(box, "get_it");
    // Copied before closing, to compare with what remains afterwards.
    const int kind = CandyConfigData::GameGiftSkillType, colour = CandyConfigData::GameGiftCondType,
              count = CandyConfigData::GameGiftCount;
    box->closegiftbox();  // what the level map's back key does
    frames(1);
    EXPECT_EQ(scene->getChildByTag(CandylibaoLayer::kTag), nullptr);
    EXPECT_TRUE(CandyConfigData::GameCanGift);
    EXPECT_EQ(CandyConfigData::GameGiftSkillType, kind);
    EXPECT_EQ(CandyConfigData::GameGiftCondType, colour);
    EXPECT_EQ(CandyConfigData::GameGiftCount, count);
    EXPECT_EQ(loadingNext(), nullptr);

    box = open();
    ASSERT_NE(box, nullptr);
    press(box, "get_it");
    // Opening has already set this flag, so it is cleared to show that the start button sets it
    // too.
    CandyConfigData::isShowGameOrLevel = false;
    press(box, "btn_ADplay");
    EXPECT_TRUE(CandyConfigData::isShowGameOrLevel);
    EXPECT_NE(loadingNext(), nullptr);
}

// K and N are not plain colours, so no gift can be drawn; the level must then start directly, with
// the same flags as after an opening.
TEST_F(GiftBoxTest, ALevelWithoutPlainColoursStartsWithoutAGiftBox) {
    level(9, {{"K", 5}, {"N", 1}});
    // Empties the log, so that only messages from the creation below are searched for the level
    // file's name.
    logs.take();
    EXPECT_EQ(CandylibaoLayer::createForCurrentLevel(&CandyloadingLayer::scene), nullptr);
    bool named = false;
    for (const std::string& l : logs.take()) named = named || l.find("gameLevel/9.json") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(scene->getChildByTag(CandylibaoLayer::kTag), nullptr);
    EXPECT_FALSE(CandyConfigData::isShowGiftLayer);
    EXPECT_TRUE(CandyConfigData::isShowGameOrLevel);
    EXPECT_NE(loadingNext(), nullptr);
}
