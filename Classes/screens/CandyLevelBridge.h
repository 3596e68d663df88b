#pragma once
// What the result, pause and purchase windows need from the level being played: resuming the
// game scene, the revival continuation and the win screen of the level-play layer, the board's
// mask and the effect pool, the props-bar button of a purchase, the coin label of the level
// select and the scene that leaves a level (the loading screen).
//
// The windows hold the game scene as a plain node (found by tags, as everything on screen is)
// and call the level only through these operations. Each one can be replaced, so the windows
// can be driven on a small stand-in scene; reset() puts the game's own operations back.
#include <functional>
#include <string>

namespace engine {
class Node;
class Scene;
}  // namespace engine

class CandyLevelBridge {
public:
    struct Ops {
        std::function<void(engine::Node* gameScene)> resumeGame;
        std::function<void(engine::Node* gameLayer)> gameResurrection;
        std::function<void(engine::Node* gameLayer)> toWinlayer;
        std::function<void(engine::Node* gameScene)> hideBoardMask;
        std::function<void()> emptyEffectPool;
        // The tool kind (1 to 4) of a props-bar button; 0 when it is not one.
        std::function<int(engine::Node* propButton)> propKind;
        std::function<void(engine::Node* propButton, int delta)> updatePropCnt;
        std::function<void(engine::Node* levelSelect)> refreshLevelSelectGold;
        // How far the attempt got: a line for the player (score, and what the objective still
        // needs), what ran out ("Out of moves!") and the share of the objective met, 0 to 1;
        // false without a level-play layer.
        std::function<bool(engine::Node* gameLayer, std::string& summary, std::string& ranOut,
                           float& progress)>
            attemptSummary;
        // A new scene for leaving the level (it reads the navigation flags); null when none.
        std::function<engine::Scene*()> leaveLevelScene;
    };

    static Ops& ops();
    // The game's own operations.
    static Ops defaults();
    static void reset() { ops() = defaults(); }

    // Short-hands that tolerate a missing operation or node.
    static void resumeGame(engine::Node* gameScene);
    static void gameResurrection(engine::Node* gameLayer);
    static void toWinlayer(engine::Node* gameLayer);
    static void hideBoardMask(engine::Node* gameScene);
    static void emptyEffectPool();
    static int propKind(engine::Node* propButton);
    static void updatePropCnt(engine::Node* propButton, int delta);
    static void refreshLevelSelectGold(engine::Node* levelSelect);
    static bool attemptSummary(engine::Node* gameLayer, std::string& summary, std::string& ranOut,
                               float& progress);
    // Replaces the running scene by the leaving scene; logs when there is none.
    static void leaveLevel();

    // The game scene layer (tag 963855) of the running scene and the level-play layer (tag
    // 963853) inside it; null when absent.
    static engine::Node* runningGameScene();
    static engine::Node* runningGameLayer();

    static constexpr int kGameSceneTag = 963855;
    static constexpr int kGameLayerTag = 963853;
    static constexpr int kLevelSelectTag = 223344;
};
