// What the hint panel, its pictures and the tap-step overlay draw.
#include "TutorialTestSupport.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "match/CanyGameObj.h"
#include "tutorial/CandyOverlayLayer.h"

namespace {
// Measures what a running tutorial draws. Each test builds a board, writes names, settings and a
// script through the fixture, starts the tutorial, and then reads sizes and positions from the
// nodes under the mask layer or from the overlay. The cases of a test share one board, so each
// case ends its script, by a skip or a tap, before the next one starts. Picture boxes are found by
// their node type and told apart by child order, the left one first.
std::vector<engine::Node*> boxesOf(engine::Node* panel) {
    std::vector<engine::Node*> boxes;
    for (engine::Node* child : panel->getChildren())
        if (dynamic_cast<engine::Scale9Sprite*>(child)) boxes.push_back(child);
    return boxes;
}
}  // namespace

TEST_F(TutorialTest, HintPanelGrowsBy32PointsForEvery20BytesPast44) {
    // The growth goes in whole steps of 20 bytes past 44: 63 is 19 past and adds nothing, 64 is 20
    // past and adds 32, and 104 is 60 past and adds 3 * 32 = 96.
    struct Case {
        int bytes;
        float extra;
    } cases[] = {{0, 0}, {44, 0}, {45, 0}, {63, 0}, {64, 32}, {84, 64}, {104, 96}};
    build(swapBoard());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        names({{"t_swap", std::string(c.bytes, 'w')}});
        script(1, swapStep());
        start(1);
        engine::Node* panel = manager()->getMaskLayer()->getChildByTag(CandyTutorialManager::kHintPanelTag);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getContentSize(), engine::Size(500, 150 + c.extra));
        EXPECT_EQ(panel->getAnchorPoint(), engine::Vec2(0.5f, 0.3f));
        EXPECT_EQ(panel->getPosition(), engine::Vec2(360, 1000));
        // Ends this case's script, so the next start() shows a panel of its own; the panel pointer
        // is not used after this.
        manager()->skipTutorial(nullptr);
    }
}

TEST_F(TutorialTest, PictureBoxesTakeTheirWidthFromRowsAndColumnsAndWidenANarrowPanel) {
    // Left: 3 rows of 5 in a box of height 120 (width 200); right: 2 by 2 (120). With the 40-wide
    // arrow they need 200 + 120 + 40 * 1.2 + 40 = 408 points.
    const std::string pic = R"(, "picInfo": {
        "left": {"bottom": [], "middle": ["aaaaa", "a.a.a", "aaaaa"], "top": []},
        "right": {"bottom": ["aa"], "middle": ["aa", "a."], "top": ["a"]},
        "lhengCnt": 3, "lshuCnt": 5, "rhengCnt": 2, "rshuCnt": 2})";
    // At 300 the panel is too narrow and widens to 408 + 20 = 428, with the boxes 20 points in
    // from either edge. At 600 it keeps its width, and the spare 600 - 408 = 192 is split into 96
    // on each side.
    struct Case {
        int panelWidth;
        float width, left, right;
    } cases[] = {{300, 428, 20, 408}, {600, 600, 96, 504}};
    build(swapBoard());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelWidth);
        config(R"("CandyTutorialLevelID": [1], "panelWidth": )" + std::to_string(c.panelWidth));
        script(1, R"({"disabledGemsArray": ["xxxxx", "xxxxx", "xx1xx", "001xx"],
                      "hintOverlay": {"tutorialText": "t_swap", "panelPos": {"posX": 360, "posY": 1000})" +
                      pic + "}}");
        start(1);
        engine::Node* panel = manager()->getMaskLayer()->getChildByTag(CandyTutorialManager::kHintPanelTag);
        ASSERT_NE(panel, nullptr);
        EXPECT_FLOAT_EQ(panel->getContentSize().width, c.width);
        const std::vector<engine::Node*> boxes = boxesOf(panel);
        ASSERT_EQ(boxes.size(), 2u);
        // The box height of 120 is shared by the rows and the cells are square: 120 / 3 = 40 and 5
        // * 40 = 200 on the left, 120 / 2 = 60 and 2 * 60 = 120 on the right.
        EXPECT_EQ(boxes[0]->getContentSize(), engine::Size(200, 120));
        EXPECT_EQ(boxes[1]->getContentSize(), engine::Size(120, 120));
        EXPECT_FLOAT_EQ(boxes[0]->getPositionX(), c.left);
        EXPECT_FLOAT_EQ(boxes[1]->getPositionX(), c.right);
        // The right box is anchored at its right edge, so its x is where the box ends, not where
        // it starts.
        EXPECT_EQ(boxes[1]->getAnchorPoint(), engine::Vec2(1, 0));

        // The left grid: 40-point cells, 13 images ("." draws nothing), row 0 at the top.
        ASSERT_EQ(boxes[0]->getChildrenCount(), 1u);
        engine::Node* grid = boxes[0]->getChildren()[0];
        EXPECT_EQ(grid->getContentSize(), engine::Size(200, 120));
        EXPECT_EQ(grid->getChildrenCount(), 13u);
        engine::Node* topLeft = grid->getChildByTag(0);
        ASSERT_NE(topLeft, nullptr);
        // The centre of the first 40-point cell: 20 in from the left and 120 - 20 = 100 up, as y
        // grows upwards.
        EXPECT_EQ(topLeft->getPosition(), engine::Vec2(20, 100));
        EXPECT_FLOAT_EQ(topLeft->getScale(), 40.0f / 50.0f);
        // Tags count cells row by row, so 6 is row 1 * 5 + column 1, a "." in "a.a.a".
        EXPECT_EQ(grid->getChildByTag(6), nullptr);
        // The right grid: "bottom" behind and "top" in front of the middle image they sit on.
        engine::Node* right = boxes[1]->getChildren()[0]->getChildByTag(0);
        // Cell (0, 0) is the only one with an image in all three layers of the right picture.
        ASSERT_NE(right, nullptr);
        ASSERT_EQ(right->getChildrenCount(), 2u);
        EXPECT_EQ(right->getChildren()[0]->getZOrder(), -1);
        EXPECT_EQ(right->getChildren()[1]->getZOrder(), 0);

        // The text sits in the strip above the picture boxes, inside the panel's border.
        engine::LabelTTF* label = nullptr;
        for (engine::Node* child : panel->getChildren())
            if (auto* l = dynamic_cast<engine::LabelTTF*>(child)) label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "Swap them.");
        // The configured 150 points leave no room above the 120-point boxes: the panel grows.
        const float stripBottom = 20 + 120 + 6, stripTop = panel->getContentSize().height - 14;
        EXPECT_GT(panel->getContentSize().height, 150);
        // The label is centred in the strip and as high as the strip, so the text keeps clear of
        // both the boxes and the border.
        EXPECT_FLOAT_EQ(label->getPositionY(), (stripBottom + stripTop) * 0.5f);
        EXPECT_FLOAT_EQ(label->getContentSize().height, stripTop - stripBottom);
        EXPECT_EQ(label->getDrawnFontSize(), 24) << "one line fits at the configured size";
        manager()->skipTutorial(nullptr);
    }
}

TEST_F(TutorialTest, OverlayCutsAHoleAndAddsAnArrowPerArea) {
    build(swapBoard());
    manager()->setgameScene(scene);
    // Gives the "Bomb" case a piece to find. No clock is set up, so the clock's rectangle is
    // expected to be empty.
    at(4, 3)->setObjActionType(ACTION_BOMB);
    manager()->setMoveAreaRect(engine::Rect(40, 1100, 120, 80));
    manager()->setTimeAreaRect(engine::Rect(200, 1100, 100, 80));
    manager()->setTargetAreaRect(engine::Rect(400, 1100, 200, 100));
    const engine::Rect bombRect = manager()->getTutorialBombPos();
    const engine::Rect gridRect = manager()->getTutorialGridPos(1, 1);
    // An empty rectangle here would let the "Bomb" case pass its pixel check unmeasured, since
    // empty holes are skipped below.
    ASSERT_GT(bombRect.size.width, 0);
    EXPECT_EQ(gridRect.size.width, at(1, 1)->getContentSize().width - 1);
    EXPECT_EQ(manager()->getTutorialClockPos(), engine::Rect());

    const engine::Rect none;
    // An overlay has one hole entry or two. A single fixed area such as "Time" is listed twice but
    // gets one arrow, and so does "Move,Sky", whose second name is unknown. An area that cannot be
    // found, such as a clock or a grid without "GridCoord", leaves an empty rectangle and no
    // arrow.
    struct Case {
        const char* areas;
        std::string extra;
        std::vector<engine::Rect> holes;
        int arrows;
    } cases[] = {
        {"Move,Target", "", {manager()->getMoveAreaRect(), manager()->getTargetAreaRect()}, 2},
        {"Time", "", {manager()->getTimeAreaRect(), manager()->getTimeAreaRect()}, 1},
        {"Bomb", "", {bombRect}, 1},
        {"Clock", "", {none}, 0},
        {"Grid", R"(, "GridCoord": [1, 1])", {gridRect}, 1},
        {"Grid", "", {none}, 0},
        {"Move,Sky", "", {manager()->getMoveAreaRect(), manager()->getMoveAreaRect()}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.areas) + c.extra);
        script(1, tapStep(R"("t_swap")", c.areas, c.extra));
        start(1);
        auto* layer = dynamic_cast<CandyOverlayLayer*>(overlay());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getHighlightRects(), c.holes);
        EXPECT_EQ(layer->getArrowCount(), c.arrows);
        engine::RenderTexture* veil = layer->getVeil();
        ASSERT_NE(veil, nullptr);
        // Dark at 0.8 everywhere but in the holes (picture rows count from the top).
        EXPECT_NEAR(veil->pixelAt(360, 1280 - 400).a, 204, 2);
        for (const engine::Rect& hole : c.holes) {
            if (hole.size.width <= 0) continue;
            EXPECT_LT(veil->pixelAt((int)hole.getMidX(), 1280 - (int)hole.getMidY()).a, 10);
        }
        // The script has a single page, so one tap closes the overlay and ends it, which leaves
        // the manager free for the next case.
        fixture::tap(engine::Vec2(5, 5));
        ASSERT_EQ(overlay(), nullptr);
        EXPECT_TRUE(manager()->isTutorialEnd());
    }
}
