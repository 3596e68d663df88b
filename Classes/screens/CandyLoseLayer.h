#pragma once
// The window over the board when a level is lost for good: replay or back to the map. Added to
// the game scene with tag 4002 at z 500.
#include "screens/CandyUIWindow.h"

class CandyLoseLayer : public CandyUIWindow {
public:
    static CandyLoseLayer* create();

    // A lose screen on that game scene layer (tag and z below); null without one.
    static CandyLoseLayer* openOn(engine::Node* gameScene);

    // choice: 1 map, 2 replay.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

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
};
