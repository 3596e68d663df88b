#pragma once
// The level select: a vertically scrolling map of level buttons with the coin balance, the coin
// buttons and the way back to the main menu.
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "screens/CandyCoinDisplay.h"

namespace engine {
class Scene;
namespace ui {
class ScrollView;
class TouchGroup;
}  // namespace ui
}  // namespace engine

class CandyLevelMenu;

class CandySelevtLevelScene : public engine::Layer, public CandyCoinDisplay {
public:
    static constexpr int kTag = 223344;
    static constexpr int kGiftBoxTag = 5001;
    static constexpr int kVideoAndOfferTag = 898989;
    enum ButtonTag { kBack = 50006, kCoins = 50007 };
    static constexpr float kRowHeight = 220;
    static constexpr float kWindowHeight = 880;

    static engine::Scene* scene();
    static CandySelevtLevelScene* create();

    // Shows "USER_GOLD" on the coin label.
    void refreshGoldLable() override;
    // A tap on an unlocked level button.
    void levelTapped(CandyLevelMenu* button);
    void keyBackClicked() override;

    // The container offset the map opens at, for `maxLevel` levels, unlocked level `unlock` and
    // the level just played `current` (0 when none).
    static float initialOffsetY(int maxLevel, int unlock, int current);
    // Where level i's button centre goes for a button of width `buttonWidth`.
    static engine::Vec2 buttonCentre(int i, int maxLevel, float buttonWidth, float visibleWidth);

    engine::ui::ScrollView* getScrollView() const { return m_scrollView; }
    engine::ui::TouchGroup* getTouchGroup() const { return m_touchGroup; }
    bool isBusy() const { return m_isBusy; }

private:
    CandySelevtLevelScene() = default;
    bool init();
    void buildMap();
    void onButton(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    void goBack();
    void openVideoAndOffer();
    void openGiftBox();

    bool m_isBusy = false;
    engine::ui::TouchGroup* m_touchGroup = nullptr;
    engine::ui::ScrollView* m_scrollView = nullptr;
    engine::ui::Widget* m_coinLabel = nullptr;
};
