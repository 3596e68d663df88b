#pragma once
// The windows a level opens over its game scene: result, revival, rate prompt, pause and tool
// purchase. The game scene reaches them through its services (CandyGameServices); a test hands it
// a stand-in that records what was asked for, or none, and the attempt then simply ends where a
// window would have opened.
namespace engine {
class Node;
}

class CandyGameScreens {
public:
    enum class Screen {
        Win,           // CandyWinLayer, tag 4001
        Lose,          // CandyLoseLayer, tag 4002
        Resurrection,  // CandyResurrection, tag 88821
        FiveStar,      // CandyFiveStarLayer (rate prompt)
        Suspend,       // CandysuspendLayer, tag 4003
        BuyTool,       // CandyBuyToolLayer, tag 5566
    };

    virtual ~CandyGameScreens() = default;
    // A new window handed the game scene (the caller tags and attaches it), or null when there is
    // none. `arg` is the props-bar button for BuyTool.
    virtual engine::Node* createScreen(Screen screen, engine::Node* gameScene, engine::Node* arg = nullptr);
    // The revival window's refreshGold() (the window made for Resurrection).
    virtual void refreshGold(engine::Node* dialog);
};
