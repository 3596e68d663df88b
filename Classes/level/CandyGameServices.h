#pragma once
// What one level's game scene works with besides its board and rules: the tutorial, the windows
// it opens, whoever wants to hear that an attempt ended and where a player who leaves the level
// goes. The game scene owns one and hands the parts on to the board and the level-play layer, so
// reading CandyGameScene::createScene shows everything a level uses. The game's own are
// standard(); a test builds one with its stand-ins.
#include <functional>
#include <memory>

#include "engine/base/Ref.h"
#include "match/CandyTutorialGate.h"
#include "screens/CandyGameScreens.h"

namespace engine {
class Scene;
}

struct CandyGameServices {
    // The level's tutorial; null plays the level without one.
    engine::RefPtr<CandyTutorialGate> tutorial;
    // The result, pause and purchase windows; null opens none (a headless run then stops on
    // attemptEnded).
    std::shared_ptr<CandyGameScreens> screens;
    // Told when an attempt ended (won: the win step wrote the result, else the lose step did),
    // after its window, if any, was attached.
    std::function<void(bool won)> attemptEnded;
    // The scene a player who leaves the level goes to (the loading screen, which reads the
    // navigation flags); empty: leaving stays in the level, with a log line.
    std::function<engine::Scene*()> leaveLevelScene;

    // The tutorial manager and the game's windows; where a level is left to is the opener's
    // (CandyloadingLayer::gameScene sets the loading screen).
    static CandyGameServices standard();
};
