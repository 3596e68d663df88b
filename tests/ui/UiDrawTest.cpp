// What layouts put on screen: button states and the scroll view's window.
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TouchGroup.h"
#include "render/RenderTestSupport.h"

using namespace engine;
using namespace rt;

namespace {

class UiDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        auto solid = [](Color4B c) { return [c](int, int) { return c; }; };
        writePng("draw/red.png", 4, 4, solid(kRed));
        writePng("draw/green.png", 4, 4, solid(kGreen));
        writePng("draw/blue.png", 4, 4, solid(kBlue));
        writePng("draw/yellow.png", 10, 80, solid(kYellow));
        ASSERT_EQ(std::system(("mkdir -p '" + assetRoot() + "/UI'").c_str()), 0);
        writeText("UI/Draw_UI.ExportJson", R"({
          "root": { "type": "Panel", "name": "root", "width": 100, "height": 100, "children": [
            { "type": "Button", "name": "btn", "x": 25, "y": 75, "width": 20, "height": 20,
              "normal": "draw/red.png", "pressed": "draw/green.png", "disabled": "draw/blue.png" },
            { "type": "Button", "name": "plain", "x": 75, "y": 75, "normal": "draw/red.png" },
            { "type": "ScrollView", "name": "map", "x": 0, "y": 0, "width": 100, "height": 40,
              "innerHeight": 100, "children": [
                { "type": "ImageView", "name": "bar", "x": 50, "y": 50, "image": "draw/yellow.png" } ] } ] } })");
        group = ui::TouchGroup::create();
        // Found under UI/ although asked for by its bare name.
        layout = ui::LayoutReader::getInstance()->widgetFromJsonFile("Draw_UI.ExportJson");
        ASSERT_NE(layout, nullptr);
        group->addWidget(layout);
        scene->addChild(group);
        Director::getInstance()->step();
    }
    void TearDown() override {
        ui::LayoutReader::getInstance()->purge();
        RenderTest::TearDown();
    }
    std::string assetRoot() const { return root; }
    ui::TouchGroup* group = nullptr;
    ui::Widget* layout = nullptr;
};

TEST_F(UiDrawTest, ButtonShowsNormalPressedAndDisabledPictures) {
    // A button without a size takes its picture's.
    EXPECT_EQ(group->getWidgetByName("plain")->getContentSize(), Size(4, 4));
    auto* btn = group->getWidget<ui::Button>("btn");
    render();
    EXPECT_TRUE(near(at(25, 75), kRed));
    EXPECT_TRUE(near(at(10, 75), kBlack));  // stretched to 20 x 20 around (25, 75), no further
    EXPECT_TRUE(near(at(34, 84), kRed));
    Director::getInstance()->queueTouch(TouchPhase::Began, Vec2(25, 75));
    Director::getInstance()->step();
    render();
    EXPECT_TRUE(near(at(25, 75), kGreen));
    Director::getInstance()->queueTouch(TouchPhase::Ended, Vec2(25, 75));
    Director::getInstance()->step();
    btn->setBright(false);
    render();
    EXPECT_TRUE(near(at(25, 75), kBlue));
}

TEST_F(UiDrawTest, ScrollViewShowsOnlyItsWindow) {
    auto* map = group->getWidget<ui::ScrollView>("map");
    // Top of the 100-high content in the 40-high window: the bar (10 x 80 around y 50, so 10 to
    // 90 in the container) shows from 0 up to the window's top edge, cut there.
    EXPECT_FLOAT_EQ(map->getContentOffset().y, -60);
    render();
    EXPECT_TRUE(near(at(50, 5), kYellow));
    EXPECT_TRUE(near(at(50, 29), kYellow));
    EXPECT_TRUE(near(at(50, 38), kBlack));  // container y 98: past the bar's end
    map->scrollToBottom();
    render();
    EXPECT_TRUE(near(at(50, 12), kYellow));
    EXPECT_TRUE(near(at(50, 5), kBlack));  // below the bar's start at 10
    EXPECT_TRUE(near(at(50, 39), kYellow));
    EXPECT_TRUE(near(at(50, 45), kBlack));  // the bar goes on to 90, but the window ends at 40
}

}  // namespace
