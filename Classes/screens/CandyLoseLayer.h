#pragma once
// The window over the board when a level is lost for good: replay or back to the map. Added to
// the game scene with tag 4002 at z 500.
#include "screens/CandyUIWindow.h"

class CandyLoseLayer : public CandyUIWindow {
public:
    static CandyLoseLayer* create();

    // The game scene layer the window sits on (not retained: it is the window's parent).
    void setCandyGameScene(engine::Node* scene) { gameScene_ = scene; }
    engine::Node* getCandyGameScene() const { return gameScene_; }
    int getChoice() const { return choice; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    static constexpr int kTag = 4002;
    static constexpr int kZOrder = 500;
    // The score-and-objective line and the headline shown instead of "So close!" (on the panel).
    static constexpr int kSummaryTag = 4102;
    static constexpr int kHeadlineTag = 4103;
    // Below this share of the objective met, the loss is not "so close".
    static constexpr float kCloseProgress = 0.8f;

private:
    CandyLoseLayer();
    void runChoice();
    void showSummary();

    engine::Node* gameScene_ = nullptr;
    int choice = 0;
    bool musicWasOn = false;
};
