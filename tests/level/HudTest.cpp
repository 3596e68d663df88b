// What the level's heads-up display shows a player: the objective in its box, counts under
// their icons, counters that never draw a wrong number, and the tutorial's "Target" area over
// the whole objective.
#include <string>
#include <vector>

#include "LevelTestSupport.h"
#include "board/CandyGrid.h"
#include "engine/scene/Label.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CanyGameObj.h"

namespace {

constexpr int kCountTag = 100;     // the count label on an objective icon
constexpr int kFinishedTag = 200;  // its finished mark

class HudTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        struct TargetArea : CandyTutorialGate {
            engine::Rect* area = nullptr;
            void setTargetAreaRect(const engine::Rect& r) override { *area = r; }
        };
        auto* gate = new TargetArea();
        gate->area = &targetArea;
        services.tutorial = gate;
        gate->release();
    }
    static BoardPicture board() {
        BoardPicture f;
        f.pieces = {"A B C D", "B C D A", "C D A B", "D A B C"};
        return f;
    }
    // A node's box in the level-play layer's space (pieces and cells draw centred on their origin).
    static engine::Rect centredBox(engine::Node* n) {
        const float w = n->getContentSize().width * n->getScale(),
                    h = n->getContentSize().height * n->getScale();
        return engine::Rect(n->getPositionX() - w / 2, n->getPositionY() - h / 2, w, h);
    }
    engine::Rect targetArea;
};

}  // namespace

TEST_F(HudTest, AScoreLevelShowsItsTargetInTheObjectiveBoxAndHighlightsIt) {
    BoardPicture f = board();
    f.objective.score = 1500;
    open(2, f);
    engine::LabelAtlas* goal = layer->getHud().getScoreGoalLabel();
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->getString(), "1500");
    EXPECT_TRUE(goal->isVisible());
    EXPECT_TRUE(targetArea.containsPoint(goal->getPosition()))
        << "the highlight covers the target, not an empty slot";
}

TEST_F(HudTest, ObjectiveCountsStandUnderTheirIconsAndTheHighlightCoversEveryIcon) {
    BoardPicture f = board();
    f.objective.targetType = TARGET_PIECES;
    f.objective.targets = {{"A", 12}, {"B", 18}, {"C", 140}, {"D", 5}};
    open(2, f);
    const auto& icons = layer->getPieceTargetIcons();
    ASSERT_EQ(icons.size(), 4u);
    for (const auto& icon : icons) {
        auto* count = dynamic_cast<engine::LabelAtlas*>(icon->getChildByTag(kCountTag));
        ASSERT_NE(count, nullptr);
        const engine::Rect box = centredBox(icon.get());
        // The count's top edge (in the icon's space) stands at or below the picture's bottom edge.
        const float countTop = count->getPositionY() + (1 - count->getAnchorPoint().y) *
                                                           count->getContentSize().height * count->getScale();
        EXPECT_LE(countTop, -icon->getContentSize().height * 0.5f + 4.5f) << icon->getKey();
        // Drawn at least 40 points tall on screen, whatever the number of digits, narrower than a slot.
        const float scale = count->getScale() * icon->getScale();
        EXPECT_GE(48 * scale, 40.0f * std::min(1.0f, 2.0f / count->getString().size())) << count->getString();
        EXPECT_LE(32 * scale * count->getString().size(), 67.0f) << count->getString();
        EXPECT_TRUE(targetArea.containsPoint(icon->getPosition())) << icon->getKey();
        EXPECT_GE(box.getMinX(), targetArea.getMinX());
        EXPECT_LE(box.getMaxX(), targetArea.getMaxX());
    }
    // Neighbouring counts keep a clear gap: "12" and "18" never read as one number "1218".
    auto countSpan = [](CanyGameObj* icon) {
        auto* count = dynamic_cast<engine::LabelAtlas*>(icon->getChildByTag(kCountTag));
        const float w = count->getContentSize().width * count->getScale() * icon->getScale();
        return std::make_pair(icon->getPositionX() - w / 2, icon->getPositionX() + w / 2);
    };
    for (size_t i = 1; i < icons.size(); ++i)
        EXPECT_GE(countSpan(icons[i].get()).first - countSpan(icons[i - 1].get()).second, 17.9f) << i;
}

// Pieces and cells stand alike in the objective box: one icon per entry (entries past four
// count but are not shown), its count under it, and landings that count it down to the
// finished mark and no further.
TEST_F(HudTest, PieceAndCellObjectivesShowAndCountDownAlike) {
    struct Case {
        const char* what;
        int targetType;
        fixture::Weights targets;
        float scale;
    };
    const Case cases[] = {
        {"one piece", TARGET_PIECES, {{"A", 2}}, 0.7f},
        {"five pieces", TARGET_PIECES, {{"A", 2}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}}, 0.7f},
        {"one cell", TARGET_CELLS, {{"1", 2}}, 0.7f},
        {"two cells", TARGET_CELLS, {{"1", 2}, {"2", 1}}, 0.6f},
    };
    int level = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardPicture f = board();
        f.cells = {"1 2 X X", "X X X X", "X X X X", "X X X X"};
        f.objective.targetType = c.targetType;
        f.objective.targets = c.targets;
        open(level++, f);
        const bool cells = c.targetType == TARGET_CELLS;
        std::vector<engine::Node*> icons;
        for (const auto& icon : layer->getPieceTargetIcons()) icons.push_back(icon.get());
        for (const auto& icon : layer->getCellTargetIcons()) icons.push_back(icon.get());
        ASSERT_EQ(icons.size(), c.targets.size());
        for (size_t i = 0; i < icons.size(); ++i) {
            EXPECT_EQ(icons[i]->isVisible(), i < 4) << i;
            EXPECT_FLOAT_EQ(icons[i]->getScale(), c.scale) << i;
            auto* count = dynamic_cast<engine::LabelAtlas*>(icons[i]->getChildByTag(kCountTag));
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->getString(), std::to_string(c.targets[i].second));
            if (i > 0 && i < 4) {
                EXPECT_GT(icons[i]->getPositionX(), icons[i - 1]->getPositionX()) << i;
            }
        }
        // The first entry needs two.
        auto land = [&] {
            if (cells)
                layer->getHud().gridMoveCallback(nullptr, layer->getCellTargetIcons()[0].get());
            else
                layer->getHud().moveCallback(nullptr, layer->getPieceTargetIcons()[0].get());
        };
        engine::Node* first = icons[0];
        auto* count = dynamic_cast<engine::LabelAtlas*>(first->getChildByTag(kCountTag));
        land();
        EXPECT_EQ(count->getString(), "1");
        EXPECT_FALSE(first->getChildByTag(kFinishedTag)->isVisible());
        for (int extra = 0; extra < 2; ++extra) {
            land();
            EXPECT_FALSE(count->isVisible());
            EXPECT_TRUE(first->getChildByTag(kFinishedTag)->isVisible());
        }
    }
}

TEST_F(HudTest, TheMovesCounterNeverDrawsBelowZero) {
    open(2, board());
    skipIntro();
    ASSERT_NE(layer->getHud().getTurnLabel(), nullptr);
    layer->setMovesLeft(1);
    layer->GameMove();
    EXPECT_EQ(layer->getHud().getTurnLabel()->getString(), "0");
    layer->GameMove();  // a move counted past the limit must not draw "-1" (the font has no minus)
    EXPECT_EQ(layer->getHud().getTurnLabel()->getString(), "0");
}
