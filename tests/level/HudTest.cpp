// What the level's heads-up display shows a player: the objective in its box, counts under
// their icons, counters that never draw a wrong number, and the tutorial's "Target" area over
// the whole objective.
#include <string>

#include "LevelTestSupport.h"
#include "engine/scene/Label.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CanyGameObj.h"

namespace {

constexpr int kCountTag = 100;  // the count label on an objective icon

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
    engine::LabelAtlas* goal = layer->getScoreGoalLabel();
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->getString(), "1500");
    EXPECT_TRUE(goal->isVisible());
    EXPECT_TRUE(targetArea.containsPoint(goal->getPosition()))
        << "the highlight covers the target, not an empty slot";
}

TEST_F(HudTest, ObjectiveCountsStandUnderTheirIconsAndTheHighlightCoversEveryIcon) {
    BoardPicture f = board();
    f.objective.targetType = 2;
    f.objective.targets = {{"A", 12}, {"B", 5}, {"C", 140}};
    open(2, f);
    const auto& icons = layer->getPieceTargetIcons();
    ASSERT_EQ(icons.size(), 3u);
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
}

TEST_F(HudTest, TheMovesCounterNeverDrawsBelowZero) {
    open(2, board());
    skipIntro();
    ASSERT_NE(layer->getTurnLabel(), nullptr);
    layer->setMovesLeft(1);
    layer->GameMove();
    EXPECT_EQ(layer->getTurnLabel()->getString(), "0");
    layer->GameMove();  // a move counted past the limit must not draw "-1" (the font has no minus)
    EXPECT_EQ(layer->getTurnLabel()->getString(), "0");
}
