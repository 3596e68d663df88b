#pragma once
// What the result, pause and purchase windows need from the level being played. The game scene
// layer (CandyGameScene, tag 963855) implements it; the windows hold that layer as a plain node
// (found by tags, as everything on screen is) and reach the level only through this interface,
// so they can be driven over a small stand-in scene that implements it.
#include <string>

namespace engine {
class Node;
}

class CandyLevelBridge {
public:
    virtual ~CandyLevelBridge() = default;

    virtual void resumeGame() = 0;
    // The level-play layer's revival continuation and win screen; toWinlayer is false without a
    // level-play layer (the caller then opens the win screen itself).
    virtual void gameResurrection() = 0;
    virtual bool toWinlayer() = 0;
    // Hides the board's mask (its clipped background and frame).
    virtual void hideBoardMask() = 0;
    virtual void emptyEffectPool() = 0;
    // How far the attempt got: a line for the player (score, and what the objective still needs),
    // what ran out ("Out of moves!") and the share of the objective met, 0 to 1; false without a
    // level-play layer.
    virtual bool attemptSummary(std::string& summary, std::string& ranOut, float& progress) = 0;
    // Leaves the level (for the loading screen, which reads the navigation flags).
    virtual void leaveLevel() = 0;
    // The lose screen is open: the attempt is lost for good (the offer of a revival, if there was
    // one, was declined).
    virtual void attemptLost() {}

    // The bridge of a game scene layer; null for any other node.
    static CandyLevelBridge* of(engine::Node* gameScene);
    // The game scene layer of the running scene and its bridge; null when absent.
    static engine::Node* runningGameScene();
    static CandyLevelBridge* running() { return of(runningGameScene()); }
    // level->leaveLevel(), or a log line when the window has no level to leave.
    static void leave(CandyLevelBridge* level);

    static constexpr int kGameSceneTag = 963855;
    static constexpr int kGameLayerTag = 963853;
    static constexpr int kLevelSelectTag = 223344;
};
