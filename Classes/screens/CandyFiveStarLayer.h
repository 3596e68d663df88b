#pragma once
// The prompt that asks the player to rate the game. After a win ("IS_FUHUO" false) closing or
// rating leads to the win screen; after a loss ("IS_FUHUO" true) it promises a revival for a
// rating, and closing leads to the lose screen. Either answer pushes "HAVE_RATE_LEVEL" on
// (10 levels after rating, 5 after closing). Added to the game scene at z 500.
#include "screens/CandyUIWindow.h"

class CandyFiveStarLayer : public CandyUIWindow {
public:
    static CandyFiveStarLayer* create();

    void onEnter() override;

    static constexpr int kZOrder = 500;

private:
    CandyFiveStarLayer();
    void rate();
    void closePrompt();
    void afterRating();
    void openWinScreen();
};
