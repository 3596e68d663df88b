#pragma once
// Shown when the host reports coins earned (a watched video, a completed offer): 1 s after it
// enters the screen it credits the coins, plays the coin animation, pops up a plaque with the
// amount and refreshes the coin displays on screen; it removes itself after 4 s and blocks all
// input meanwhile.
//
// Each layer credits the amount that was current when it was made, so two rewards that arrive
// within a second are both credited in full.
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

class CandygetRewardLayer : public engine::Layer {
public:
    // The amount is OpJni::_coinsReward at this moment.
    static CandygetRewardLayer* create();
    static CandygetRewardLayer* create(int coins);

    engine::Menu* getMenuButton() const { return menuButton.get(); }
    void setMenuButton(engine::Menu* menu) { menuButton = menu; }
    int getCoins() const { return coins_; }
    bool isCredited() const { return credited_; }

    void onEnter() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(engine::Touch* touch) override;
    void keyBackClicked() override {}

    static constexpr int kTouchPriority = -128;

private:
    explicit CandygetRewardLayer(int coins);
    void credit();
    void refreshCoinDisplays();
    void showPlaque();

    engine::RefPtr<engine::Menu> menuButton;
    int coins_ = 0;
    bool credited_ = false;
};
