#pragma once
// Where the level meets parts of the game that plug in later: the tutorial manager and the
// result, pause and purchase screens. Each hook is a replaceable function; an empty hook means
// "no tutorial" or "no such screen yet". Without a screen the attempt simply ends where the
// screen would have opened (a headless run then stops on `attemptEnded`).
#include <functional>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

class CandyLevelHooks {
public:
    enum class Screen {
        Win,           // CandyWinLayer, tag 4001
        Lose,          // CandyLoseLayer, tag 4002
        Resurrection,  // CandyResurrection, tag 88821
        FiveStar,      // CandyFiveStarLayer (rate prompt)
        Suspend,       // CandysuspendLayer, tag 4003
        BuyTool,       // CandyBuyToolLayer, tag 5566
    };

    struct Ops {
        // ---- tutorial (CandyTutorialManager) ----
        std::function<bool()> isTutorialEnd;          // empty: true
        std::function<bool()> getIsContinueTutorial;  // empty: true
        std::function<void(bool)> setIsContinueTutorial;
        std::function<bool(int level)> isHasToutorial;  // empty: false
        std::function<bool()> isPauseTrue;              // empty: true
        // gameStart: load the level's script, tell it the scene, start it.
        std::function<void(int level, engine::Node* gameScene)> startTutorial;
        // Screen rectangles of the moves, time and objective areas.
        std::function<void(const engine::Rect&)> setMoveAreaRect;
        std::function<void(const engine::Rect&)> setTimeAreaRect;
        std::function<void(const engine::Rect&)> setTargetAreaRect;

        // ---- screens ----
        // A new screen node handed the game scene (the caller tags and attaches it), or null
        // when the screen does not exist. `arg` is the props-bar button for BuyTool.
        std::function<engine::Node*(Screen screen, engine::Node* gameScene, engine::Node* arg)> createScreen;

        // The revival dialog's refreshGold() (the dialog is the screen created for Resurrection).
        std::function<void(engine::Node* dialog)> refreshGold;

        // ---- end of an attempt ----
        // won: the win step wrote the result; otherwise the lose step did. Called after the
        // screen (if any) was attached.
        std::function<void(bool won)> attemptEnded;
    };

    static Ops& ops();
    static void reset() { ops() = Ops(); }

    static bool isTutorialEnd();
    static bool getIsContinueTutorial();
    static void setIsContinueTutorial(bool on);
    static bool isHasToutorial(int level);
    static bool isPauseTrue();
    static engine::Node* createScreen(Screen screen, engine::Node* gameScene, engine::Node* arg = nullptr);
};
