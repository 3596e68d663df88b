#pragma once
// The pause window of a level: resume, replay, back to the map, and the sound-effect and music
// switches. The game scene opens it after pausing the game and adds it with tag 4003 at z 400.
#include "screens/CandyUIWindow.h"

class CandysuspendLayer : public CandyUIWindow {
public:
    static CandysuspendLayer* create();

    // choice: 1 map, 2 replay, 3 resume.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    static constexpr int kTag = 4003;
    static constexpr int kZOrder = 400;

protected:
    void pressIgnored(engine::ui::Widget* w) override;

private:
    CandysuspendLayer();
    void syncSwitches();
    void choose(int c);
    void runChoice();
};
