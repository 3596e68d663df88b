#pragma once
// The loading screen: shown for 1.5 s on the way into a level or back out of one; the two
// navigation flags of CandyConfigData decide where it continues.
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"

class CandyloadingLayer : public engine::Layer {
public:
    static CandyloadingLayer* create();
    ~CandyloadingLayer() override;

    int getLoadNum() const { return loadNum; }
    void setLoadNum(int n) { loadNum = n; }
    engine::Menu* getMenuButton() const { return menuButton.get(); }
    void setMenuButton(engine::Menu* m) { menuButton = m; }

    void onEnter() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(engine::Touch* touch) override;

    // The scene the loading screen leads to, by level and flags.
    static engine::Scene* nextScene(int level, bool showGameOrLevel, bool showGiftLayer);
    // A new scene showing a new loading screen.
    static engine::Scene* scene();
    // A level's game scene as the game opens it: the standard services, left for the loading
    // screen.
    static engine::Scene* gameScene(int level);

private:
    CandyloadingLayer() = default;
    void tick();
    int loadNum = 0;
    engine::RefPtr<engine::Menu> menuButton;
};
