#pragma once
// The window over the board when a level is won: score, best score, the stars earned popping in
// with sparkles, and next level, replay and back to the map. Everything it shows comes from the
// profile for the current level. The opener adds it to the game scene with tag 4001 at z 500.
#include "screens/CandyUIWindow.h"

class CandyWinLayer : public CandyUIWindow {
public:
    static CandyWinLayer* create();

    // choice: 1 next, 2 replay, 3 map.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    static constexpr int kTag = 4001;
    static constexpr int kZOrder = 500;

private:
    CandyWinLayer();
    void showStars();
    void starSparkle(int n);
    void runChoice();
};
