#pragma once
// The window over the board when a level is won: score, best score, the stars earned popping in
// with sparkles, and next level, replay and back to the map. Everything it shows comes from the
// profile for the current level. The opener adds it to the game scene with tag 4001 at z 500.
#include "screens/CandyUIWindow.h"

class CandyWinLayer : public CandyUIWindow {
public:
    static CandyWinLayer* create();

    // The game scene layer the window sits on (not retained: it is the window's parent).
    void setCandyGameScene(engine::Node* scene) { gameScene_ = scene; }
    engine::Node* getCandyGameScene() const { return gameScene_; }
    int getChoice() const { return choice; }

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

    engine::Node* gameScene_ = nullptr;
    int choice = 0;
    bool musicWasOn = false;
};
