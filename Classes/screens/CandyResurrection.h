#pragma once
// The revival offer after a lost level: one more chance (3 moves, or 5 seconds on a timed level)
// for coins or for a watched video; closing it leads to the lose screen. Added by the level
// rules to the game scene layer with tag 88821 at z 999.
#include "screens/CandyUIWindow.h"

class CandyResurrection : public CandyUIWindow {
public:
    static CandyResurrection* create();

    // choice: 1 close, 2 coins, 3 buy.
    // The host's reward for a video watched while this window is open: revives 1.0 s later.
    void callvedioCallFunc();
    // Shows the balance and enables the buy button when it covers the price.
    void refreshGold();

    // The price in coins of a revival for the settings value "GAME_RESURRECTION".
    static int priceForCounter(int counter);
    static int currentPrice();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    static constexpr int kTag = 88821;
    static constexpr int kZOrder = 999;

private:
    CandyResurrection();
    void closeToLoseScreen();
    void buy();
    void openCoinPrompt();
    void revive();
};
