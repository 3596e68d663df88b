#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutAnimationManager.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TouchGroup.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace engine::ui;

namespace {

const char* kLayout = "anim/Test_UI.ExportJson";

// A full-screen layer below the UI that claims whatever reaches it.
class Below : public Layer {
public:
    static Below* create() {
        Below* b = new Below();
        b->autorelease();
        b->setTouchEnabled(true);
        return b;
    }
    bool ccTouchBegan(Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(CANDY_FIXTURE_DIR);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        below = Below::create();
        scene->addChild(below);
        group = TouchGroup::create();
        group->setTouchPriority(-1280);
        root = LayoutReader::getInstance()->widgetFromJsonFile(kLayout);
        ASSERT_NE(root, nullptr);
        group->addWidget(root);
        scene->addChild(group);
        step();
    }
    void TearDown() override { Director::getInstance()->reset(); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) Director::getInstance()->step();
    }
    void touch(TouchPhase phase, float x, float y) {
        Director::getInstance()->queueTouch(phase, Vec2(x, y));
        step();
    }
    void listen(Widget* w) {
        w->addTouchEventListener([this](Widget* sender, TouchEventType t) {
            static const char* names[] = {"began", "moved", "ended", "cancelled"};
            events.push_back(sender->getName() + ":" + names[(int)t]);
        });
    }
    Scene* scene = nullptr;
    Below* below = nullptr;
    TouchGroup* group = nullptr;
    Widget* root = nullptr;
    std::vector<std::string> events;
    fixture::LogCapture capture;
    std::vector<std::string>& logs = capture.lines();
};

TEST_F(UiTest, WidgetsAreFoundByNameAndTagInNestedPanels) {
    Widget* btn = group->getWidgetByName("btn_ok");
    ASSERT_NE(btn, nullptr);
    EXPECT_NE(dynamic_cast<Button*>(btn), nullptr);
    EXPECT_EQ(btn->getTag(), 50013);
    EXPECT_EQ(group->getWidgetByTag(50013), btn);
    EXPECT_EQ(seekWidgetByName(root, "inner"), btn->getParent());
    EXPECT_EQ(seekWidgetByName(root, "root"), root);
    // outer (100, 100) + inner (50, 50) + (150, 150), anchored at the button's centre.
    EXPECT_TRUE(btn->getWorldPosition().fuzzyEquals(Vec2(300, 300), 1e-3f));
    EXPECT_EQ(group->getWidget<ui::LabelAtlas>("AtlasLabel_score")->getStringValue(), "120");
    EXPECT_EQ(group->getWidget<ui::LabelAtlas>("AtlasLabel_score")->getContentSize(), Size(132, 65));
    // Inside the scroll view's container.
    EXPECT_NE(group->getWidget<Button>("btn_level"), nullptr);
    EXPECT_EQ(group->getWidgetByName("no_such_widget"), nullptr);
    // The unknown type became a panel, with a log line naming the file.
    EXPECT_NE(group->getWidget<Panel>("odd"), nullptr);
}

TEST_F(UiTest, ButtonPressProtocolAndTouchRouting) {
    struct Case {
        const char* name;
        std::vector<std::pair<TouchPhase, Vec2>> touches;
        std::vector<std::string> want;
        int belowBegan;
    };
    const Vec2 on(300, 300), offButton(300, 200), nowhere(650, 600);
    const Case cases[] = {
        {"tap", {{TouchPhase::Began, on}, {TouchPhase::Ended, on}}, {"btn_ok:began", "btn_ok:ended"}, 0},
        {"slide off and release",
         {{TouchPhase::Began, on}, {TouchPhase::Moved, Vec2(300, 420)}, {TouchPhase::Ended, Vec2(300, 420)}},
         {"btn_ok:began", "btn_ok:moved", "btn_ok:cancelled"},
         0},
        {"slide off and back",
         {{TouchPhase::Began, on}, {TouchPhase::Moved, nowhere}, {TouchPhase::Ended, on}},
         {"btn_ok:began", "btn_ok:moved", "btn_ok:ended"},
         0},
        {"cancelled",
         {{TouchPhase::Began, on}, {TouchPhase::Cancelled, on}},
         {"btn_ok:began", "btn_ok:cancelled"},
         0},
        // The disabled button takes nothing: the touch goes on to the layer below.
        {"disabled", {{TouchPhase::Began, offButton}, {TouchPhase::Ended, offButton}}, {}, 1},
        {"miss", {{TouchPhase::Began, nowhere}, {TouchPhase::Ended, nowhere}}, {}, 1},
    };
    listen(group->getWidgetByName("btn_ok"));
    listen(group->getWidgetByName("btn_off"));
    for (const Case& c : cases) {
        events.clear();
        below->began = 0;
        for (const auto& t : c.touches) touch(t.first, t.second.x, t.second.y);
        EXPECT_EQ(events, c.want) << c.name;
        EXPECT_EQ(below->began, c.belowBegan) << c.name;
        EXPECT_FALSE(group->getWidgetByName("btn_ok")->isHighlighted()) << c.name;
    }
}

TEST_F(UiTest, HiddenOrDisabledAncestorsAndNonTouchableWidgetsLetTouchesThrough) {
    Widget* btn = group->getWidgetByName("btn_ok");
    listen(btn);
    // The image on top of the button does not take touches, so the button still gets them.
    EXPECT_EQ(group->widgetAt(Vec2(300, 300)), btn);
    group->getWidgetByName("inner")->setEnabled(false);
    EXPECT_EQ(group->widgetAt(Vec2(300, 300)), nullptr);
    group->getWidgetByName("inner")->setEnabled(true);
    // Disabled while held: the release does not count.
    touch(TouchPhase::Began, 300, 300);
    btn->setEnabled(false);
    touch(TouchPhase::Ended, 300, 300);
    EXPECT_EQ(events, std::vector<std::string>({"btn_ok:began", "btn_ok:cancelled"}));
    events.clear();
    btn->setEnabled(true);
    group->getWidgetByName("outer")->setVisible(false);
    touch(TouchPhase::Began, 300, 300);
    touch(TouchPhase::Ended, 300, 300);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(below->began, 1);
}

TEST_F(UiTest, CheckBoxTogglesBeforeItsListenerHearsTheEnd) {
    auto* box = group->getWidget<CheckBox>("CheckBox_sound");
    ASSERT_NE(box, nullptr);
    std::vector<bool> seen;
    box->addTouchEventListener([&](Widget*, TouchEventType t) {
        if (t == TouchEventType::Ended) seen.push_back(box->isSelected());
    });
    touch(TouchPhase::Began, 600, 100);
    touch(TouchPhase::Ended, 600, 100);
    touch(TouchPhase::Began, 600, 100);
    touch(TouchPhase::Ended, 900, 900);  // released elsewhere: no toggle
    EXPECT_EQ(seen, std::vector<bool>({true}));
    EXPECT_TRUE(box->isSelected());
}

TEST_F(UiTest, ScrollViewTakesOverADragAndClampsItsOffset) {
    auto* map = group->getWidget<ScrollView>("map");
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->getContentOffset().y, -600);  // starts at the top of 900 in a 300 window
    Widget* level = group->getWidgetByName("btn_level");
    listen(level);
    // The level button sits at 850 in the container: 700 + 850 - 600 = 950 on screen.
    EXPECT_TRUE(level->getWorldPosition().fuzzyEquals(Vec2(360, 950), 1e-3f));
    touch(TouchPhase::Began, 360, 950);
    touch(TouchPhase::Moved, 360, 930);
    touch(TouchPhase::Moved, 360, 900);
    touch(TouchPhase::Ended, 360, 900);
    EXPECT_EQ(events, std::vector<std::string>({"btn_level:began", "btn_level:cancelled"}));
    EXPECT_LT(map->getContentOffset().y, -600 + 1e-3);  // pulled down past the top: held there
    map->setContentOffset(Vec2(0, 100));
    EXPECT_FLOAT_EQ(map->getContentOffset().y, 0);
    map->setContentOffset(Vec2(0, -250));
    touch(TouchPhase::Began, 100, 800);
    touch(TouchPhase::Moved, 100, 850);
    EXPECT_FLOAT_EQ(map->getContentOffset().y, -200);
    touch(TouchPhase::Ended, 100, 850);
    step(120);  // glides on after the release and comes to rest at the bottom end
    EXPECT_FLOAT_EQ(map->getContentOffset().y, 0);
    // A tap that lands on the container outside the window hits nothing there.
    EXPECT_EQ(group->widgetAt(Vec2(360, 650)), nullptr);
}

TEST_F(UiTest, ScrollViewOnItsOwnLetsMenusInsideTakeTaps) {
    // As a level map: a scroll view at priority -350 over menus at -128 inside its container.
    ScrollView* map = ScrollView::create();
    map->setContentSize(Size(720, 400));
    map->setPosition(0, 200);
    map->setInnerContainerSize(Size(720, 1000));
    int taps = 0;
    Node* face = Node::create();
    face->setContentSize(Size(100, 100));
    MenuItemSprite* item = MenuItemSprite::create(face, nullptr, [&](Ref*) { ++taps; });
    item->setPosition(360, 900);  // shown at 200 + 900 - 600 = 500
    Menu* menu = Menu::create({item});
    menu->setPosition(0, 0);
    map->addChild(menu);
    map->setTouchPriority(-350);
    group->addWidget(map);
    step();
    touch(TouchPhase::Began, 360, 500);
    touch(TouchPhase::Ended, 360, 500);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(below->began, 0);  // the menu swallowed it
    touch(TouchPhase::Began, 100, 300);
    touch(TouchPhase::Moved, 100, 350);
    touch(TouchPhase::Moved, 100, 400);
    EXPECT_FLOAT_EQ(map->getContentOffset().y, -500);  // followed the finger up by 100
    touch(TouchPhase::Ended, 100, 400);
    EXPECT_EQ(below->began, 1);  // not swallowed by the scroll view
}

TEST_F(UiTest, LayoutAnimationEndsOnItsLastFrame) {
    Widget* outer = group->getWidgetByName("outer");
    Widget* caption = group->getWidgetByName("caption");
    int doneAt = -1, frames = 0;
    ASSERT_TRUE(
        LayoutAnimationManager::getInstance()->playActionByName(kLayout, "Add", [&] { doneAt = frames; }));
    for (; frames < 40;) {
        ++frames;
        step();
        if (frames == 15) {
            EXPECT_NEAR(outer->getScale(), 0.5f, 1e-4);
            EXPECT_NEAR(outer->getPositionX(), 130, 1e-3);  // from its own x 100 towards 160
            EXPECT_FALSE(caption->isVisible());             // held between frames 10 and 20
        }
    }
    EXPECT_EQ(doneAt, 30);  // 30 frames of 1/60 s
    EXPECT_FLOAT_EQ(outer->getScale(), 1);
    EXPECT_TRUE(caption->isVisible());

    // A missing animation (or widget) is reported; its end call-back still runs, next step.
    logs.clear();
    bool called = false;
    EXPECT_FALSE(
        LayoutAnimationManager::getInstance()->playActionByName(kLayout, "Nope", [&] { called = true; }));
    EXPECT_FALSE(called);
    step();
    EXPECT_TRUE(called);
    EXPECT_FALSE(logs.empty());

    // Started from a button's release inside step n: it ends 6 steps later ("Remove" has 6
    // frames), even though its only track names a widget the layout lacks.
    int n = 0, pressedAt = -1, removedAt = -1;
    group->getWidgetByName("btn_ok")->addTouchEventListener([&](Widget*, TouchEventType t) {
        if (t != TouchEventType::Ended) return;
        pressedAt = n;
        LayoutAnimationManager::getInstance()->playActionByName(kLayout, "Remove", [&] { removedAt = n; });
    });
    const Vec2 at = group->getWidgetByName("btn_ok")->getWorldPosition();  // "Add" moved it
    Director::getInstance()->queueTouch(TouchPhase::Began, at);
    Director::getInstance()->queueTouch(TouchPhase::Ended, at);
    for (n = 1; n <= 10; ++n) step();
    EXPECT_EQ(pressedAt, 1);
    EXPECT_EQ(removedAt, 7);
}

TEST_F(UiTest, CachesCanBeReleasedAndBadFilesAreReported) {
    auto* reader = LayoutReader::getInstance();
    EXPECT_GE(reader->cachedFileCount(), 1u);
    reader->purge();
    LayoutAnimationManager::getInstance()->releaseActions();
    EXPECT_EQ(reader->cachedFileCount(), 0u);
    // The tree already built keeps working, and the file loads again on demand.
    EXPECT_TRUE(LayoutAnimationManager::getInstance()->playActionByName(kLayout, "Add"));
    Widget* again = reader->widgetFromJsonFile(kLayout);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, root);

    logs.clear();
    EXPECT_EQ(reader->widgetFromJsonFile("Missing_UI.ExportJson"), nullptr);
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(logs.back().find("Missing_UI.ExportJson"), std::string::npos);
    EXPECT_FALSE(reader->addLayoutText("Broken_UI.ExportJson", "{ \"root\": "));
    EXPECT_FALSE(reader->addLayoutText("Rootless_UI.ExportJson", "{ \"animations\": [] }"));
}

}  // namespace
