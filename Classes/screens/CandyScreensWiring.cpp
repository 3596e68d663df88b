/*
 * Connects the level and the level select to the windows they open without either having to know
 * the concrete classes. install() fills hook slots with functions: the level asks createScreen()
 * for a window by kind, and the other hooks take plain nodes and cast them back to the type they
 * serve. The hooks must be in place before a level ends or a prompt is opened.
 */
#include "screens/CandyScreensWiring.h"

#include "level/CandyLevelHooks.h"
#include "screens/CandyBuyToolLayer.h"
#include "screens/CandyFiveStarLayer.h"
#include "screens/CandyLoseLayer.h"
#include "screens/CandyResurrection.h"
#include "screens/CandyVideoAndOffer.h"
#include "screens/CandyWinLayer.h"
#include "screens/CandygetRewardLayer.h"
#include "screens/CandysuspendLayer.h"
#include "shell/CandyScreens.h"

namespace {
// Only builds the window and hands it the game scene; adding it to a parent is left to the caller.
// `arg` matters for BuyTool alone, the other kinds ignore it.
engine::Node* createScreen(CandyLevelHooks::Screen screen, engine::Node* gameScene, engine::Node* arg) {
    using Screen = CandyLevelHooks::Screen;
    switch (screen) {
        case Screen::Win: {
            CandyWinLayer* w = CandyWinLayer::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::Lose: {
            CandyLoseLayer* w = CandyLoseLayer::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::Resurrection: {
            CandyResurrection* w = CandyResurrection::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::FiveStar: {
            CandyFiveStarLayer* w = CandyFiveStarLayer::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::Suspend: {
            CandysuspendLayer* w = CandysuspendLayer::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::BuyTool: {
            CandyBuyToolLayer* w = CandyBuyToolLayer::scene(arg);
            w->setGameScene(gameScene);
            return w;
        }
    }
    // Reached only by a value outside the cases above, so callers can get null.
    return nullptr;
}
}  // namespace

void CandyScreensWiring::install() {
    CandygetRewardLayer::registerWithHost();
    CandyLevelHooks::ops().createScreen = createScreen;
    CandyLevelHooks::ops().refreshGold = [](engine::Node* dialog) {
        // The cast filters the dialog: null or a window of another type is passed over without
        // effect.
        if (auto* revival = dynamic_cast<CandyResurrection*>(dialog)) revival->refreshGold();
    };
    CandyScreens::videoAndOffer = [] { return static_cast<engine::Node*>(CandyVideoAndOffer::create()); };
    // Closing is not immediate: removecallBack() first plays "Remove", so the prompt is still in
    // the scene when this returns.
    CandyScreens::closeVideoAndOffer = [](engine::Node* prompt) {
        if (auto* p = dynamic_cast<CandyVideoAndOffer*>(prompt)) p->removecallBack();
    };
}
